#!/bin/bash
# The drum machine against Hydrogen's command-line renderer (h2cli) on the
# same song: 120 BPM, all 12 tracks of the factory kit "Default" on every
# 16th step at full velocity, the kit's levels, pans and choke (Hydrogen: one
# mute group for the two hats), one voice per instrument on both sides
# (Hydrogen: isStopNote). Both inputs come from the same content, written
# here by vemo-content: our program is a one-pattern groove, Hydrogen's song
# is built from the kit file (Drum Kits/Default.drs) and plays the same samples.
#
#   tests/bench/compare_h2cli.sh BUILD_DIR
#
# What it counts: callgrind instructions of the whole process (every
# thread), for a song of 31 bars minus the same song of 1 bar, divided by
# the 60 seconds of audio between them; so start-up, loading and shutdown
# cancel out and what is left is rendering plus writing the WAV file (16-bit
# PCM on both sides). Ours is also shown inside VemoDrums::processReplacing
# alone (h2cli has no symbols, so only the difference works for it).
# It checks that the two renders are alike (length, level of each channel,
# onset of each step) and fails when they are not.
# Skipped (exit 0) when h2cli, valgrind or python3 is not installed.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in h2cli valgrind callgrind_annotate python3; do
  if ! command -v "$tool" > /dev/null; then
    echo "compare_h2cli: $tool is not installed; skipped"
    exit 0
  fi
done
for file in bin/vemo-content bin/vemo-host vst/PulsorDrumSynth.so; do
  [ -e "$build/$file" ] || { echo "compare_h2cli: $build/$file is missing (build it first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings, Hydrogen's ~/.hydrogen and our application folder stay in here.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_DATA_HOME/VEMO Studio"

# Our side: the factory content plus one groove of our own.
mkdir -p "$work/grooves"
sounds=(Kick Rim Snare Clap "Kick Deep" "Tom Low" "Closed Hat" "Tom Mid" Cowbell "Tom High"
  "Open Hat" Cymbal)
# Twelve hits at once at the kit's levels reach twice full scale; both sides
# play every track this much quieter so neither file clips.
trim=-12
{
  echo "patterns Bench"
  echo "program Bench"
  echo "kit Default"
  echo "tempo 120"
  echo "order loop"
  echo "start 1"
  for sound in "${sounds[@]}"; do echo "level $sound $trim"; done
  echo "pattern 1"
  for sound in "${sounds[@]}"; do echo "$sound  XXXX XXXX XXXX XXXX"; done
} > "$work/grooves/Bench.groove"
content="$XDG_DATA_HOME/VEMO Studio/Pulsor Drums"
"$build/bin/vemo-content" "$work/grooves" "$content" > "$work/content.log"

# Hydrogen's side: songs of 1 and 31 bars from the same kit file.
python3 "$here/h2cli_song.py" "$content" 1 "$trim" > "$work/short.h2song"
python3 "$here/h2cli_song.py" "$content" 31 "$trim" > "$work/long.h2song"

# instructions OUTFILE COMMAND...: the process's callgrind total.
instructions() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" > "$out.log" 2>&1 ||
    { echo "compare_h2cli: failed: $*" >&2; tail -5 "$out.log" >&2; exit 1; }
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out" | head -1
}
ours() {
  instructions "$work/ours$1.cg" "$build/bin/vemo-host" render "$build/vst/PulsorDrumSynth.so" \
    --program "$content/Programs/Bench.fxp" --bars "$1" --format pcm16 --out "$work/ours$1.wav"
}
theirs() {
  instructions "$work/h2cli$1.cg" h2cli -s "$work/$2.h2song" -o "$work/h2cli$1.wav" -r 44100 -b 16
}
ours_short=$(ours 1)
ours_long=$(ours 31)
theirs_short=$(theirs 1 short)
theirs_long=$(theirs 31 long)
ours_engine=$(callgrind_annotate --inclusive=yes "$work/ours31.cg" 2> /dev/null |
  grep -m1 'VemoDrums::processReplacing' | sed -E 's/^ *([0-9,]+).*/\1/; s/,//g')

python3 "$here/h2cli_song.py" --compare "$work/ours31.wav" "$work/h2cli31.wav"

awk -v os="$ours_short" -v ol="$ours_long" -v ts="$theirs_short" -v tl="$theirs_long" \
  -v oe="${ours_engine:-0}" 'BEGIN {
  o = (ol - os) / 60 / 1e6; t = (tl - ts) / 60 / 1e6
  printf "instructions per second of audio (31 bars - 1 bar = 60 s, whole process):\n"
  printf "  ours (vemo-host render)  %8.1f M   (%.0f M - %.0f M)\n", o, ol / 1e6, os / 1e6
  printf "  h2cli                    %8.1f M   (%.0f M - %.0f M)\n", t, tl / 1e6, ts / 1e6
  printf "  ours / h2cli             %8.3f\n", o / t
  if (oe > 0) printf "  ours inside VemoDrums::processReplacing: %.1f M per second of audio (62 s rendered)\n", oe / 62 / 1e6
}'
