#!/bin/bash
# Instructions the drum machine spends per second of audio in drum_bench's
# timed blocks (44.1 kHz, blocks of 256), counted by callgrind: steady and
# independent of the machine's load, unlike drum_bench's CPU times.
#   tests/bench/drum_instructions.sh BUILD_DIR [BENCHMARK_REGEX...]
# e.g. tests/bench/drum_instructions.sh build 'BM_DrumKit/notes:1$' 'BM_DrumKit/notes:0$'
# Without regexes it measures the kit (12 tracks played, none played), the
# sequencer and the idle-track cases, and prints what one idle track and one
# sounding track cost (every equaliser on) and their ratio.
set -euo pipefail
build=${1:?build directory}
shift
idle=0
if [ $# -eq 0 ]; then
  set -- 'BM_DrumKit/notes:1$' 'BM_DrumKit/notes:0$' 'BM_DrumSequencer$' \
    'BM_DrumIdleTracks/sounding:1/tracks:12$' 'BM_DrumIdleTracks/sounding:0/tracks:8$'
  idle=1
fi
if ! command -v valgrind > /dev/null; then
  echo "drum_instructions: valgrind is not installed; skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for filter in "$@"; do
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='*timedBlock*' \
    "$build/bench/drum_bench" --benchmark_filter="$filter" --benchmark_min_time="${MIN_TIME:-1}" \
    > "$work/log" 2>&1
  # The line "N (100.0%) < caller (Bx)" above "* ...timedBlock": N instructions in B blocks.
  callgrind_annotate --tree=caller --inclusive=yes "$work/out" 2> /dev/null |
    grep -B1 -E '\* .*timedBlock' | grep -m1 -E '<.*\([0-9,]+x\)' |
    sed -E 's/^ *([0-9,]+) .*\(([0-9,]+)x\).*/\1 \2/; s/,//g' |
    awk -v f="$filter" '{ printf "%-40s %6d blocks %9.2f M instructions per second of audio\n",
                          f, $2, $1 / ($2 * 256 / 44100) / 1e6 }' | tee -a "$work/figures"
done
if [ "$idle" = 1 ]; then
  # Per track: idle = (none of 12 - none of 8) / 4; the 11 tracks played
  # besides one differ by (sounding - idle) each.
  awk '{ m[$1] = $4 }
    END {
      all = m["BM_DrumKit/notes:1$"]; none = m["BM_DrumKit/notes:0$"]
      one = m["BM_DrumIdleTracks/sounding:1/tracks:12$"]; none8 = m["BM_DrumIdleTracks/sounding:0/tracks:8$"]
      idle = (none - none8) / 4; sounding = idle + (all - one) / 11
      printf "one track, every equaliser on: idle %.2f M, sounding %.2f M per second of audio;", idle, sounding
      printf " idle / sounding = %.1f %%\n", 100 * idle / sounding
      printf "silent machine / busy machine (12 tracks) = %.1f %%\n", 100 * none / all
    }' "$work/figures"
fi
