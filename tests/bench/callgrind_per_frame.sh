#!/usr/bin/env bash
# Instructions an effect costs per stereo frame, net of the host's own work,
# counted by callgrind (steady figures on a busy machine, where times vary).
#
#   tests/bench/callgrind_per_frame.sh BUILD_DIR RATE PLUGIN.so [process options]
#
# vemo-host processes a 1 s and a 3 s stereo signal (drum-like noise bursts
# over a low sine, made here) at RATE; the difference in instructions over
# the difference in frames is the cost of one frame, start-up left out. The
# same figure for the test gain plug-in of the build (the host's reading,
# converting, calling and writing) is taken away. Options after the plug-in
# go to "vemo-host process" (--program N, --param I=V, --block N).
# INPUT=silence runs digital silence instead of the signal. HOST_COST=N takes
# N as the host's own figure instead of measuring it (it depends on the rate
# and the block size only).
set -euo pipefail
build=$1 rate=$2 plugin=$3
shift 3
host="$build/bin/vemo-host"
baseline="$build/tests/plugins/VemoTestGain.so"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$rate" "${INPUT:-signal}" <<'PY'
import math, struct, sys
folder, rate, silence = sys.argv[1], int(sys.argv[2]), sys.argv[3] == 'silence'
for seconds in (1, 3):
    n = rate * seconds
    seed, data = 1, bytearray()
    for i in range(n):
        seed = (seed * 1664525 + 1013904223) & 0xffffffff
        noise = (seed - (1 << 32) if seed >= 1 << 31 else seed) / 2147483648.0
        burst = 0.5 * noise * math.exp(-(i % 11025) / 2000.0)
        sine = 0.3 * math.sin(2 * math.pi * 55 * i / rate)
        data += struct.pack('<ff', 0.0, 0.0) if silence else struct.pack('<ff', burst + sine, burst - sine)
    header = (b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVE' + b'fmt ' +
              struct.pack('<IHHIIHH', 16, 3, 2, rate, rate * 8, 8, 32) + b'data' + struct.pack('<I', len(data)))
    open(f'{folder}/in{seconds}.wav', 'wb').write(header + data)
PY

# Instructions of one run of vemo-host process.
instructions() {
  local plugin=$1 seconds=$2
  shift 2
  valgrind --tool=callgrind --callgrind-out-file="$work/out.cg" \
    "$host" process "$plugin" "$work/in$seconds.wav" "$work/out.wav" "$@" >/dev/null 2>"$work/log"
  sed -n 's/^summary: //p;s/^totals: //p' "$work/out.cg" | head -n1
}

per_frame() {
  local plugin=$1
  shift
  local short long
  short=$(instructions "$plugin" 1 "$@")
  long=$(instructions "$plugin" 3 "$@")
  echo $(((long - short) / (2 * rate)))
}

host_cost=${HOST_COST:-$(per_frame "$baseline")}
effect_cost=$(per_frame "$plugin" "$@")
echo "$(basename "$plugin") at $rate Hz: $((effect_cost - host_cost)) instructions per stereo frame" \
  "(host with the test gain: $host_cost)"
