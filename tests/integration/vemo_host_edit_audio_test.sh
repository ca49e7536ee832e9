#!/usr/bin/env bash
# vemo-host edit plays the plug-in through an ALSA device: a WAV file looped
# through the chorus (Mix 0: the dry input at the output level) into ALSA's
# file device (a null device that keeps what it was given), in real time;
# and a device that does not exist gives one clear line and silence.
set -euo pipefail
host=$1
plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 16-bit mono WAV at 44100 Hz: a 441 Hz square wave of amplitude 0.25,
# 220 periods of 100 samples (44000 bytes of data).
for _ in {1..50}; do printf '\x00\x20'; done >"$work/period"
for _ in {1..50}; do printf '\x00\xe0'; done >>"$work/period"
{
  printf 'RIFF\x04\xac\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00'
  printf 'data\xe0\xab\x00\x00'
  for _ in {1..220}; do cat "$work/period"; done
} >"$work/square.wav"

"$host" edit "$plugin" --input "$work/square.wav" --param 3=0 --seconds 2 \
  --device "file:FILE=$work/played.raw,FORMAT=raw" 2>"$work/errors"
grep -q 'playing through audio device "file:' "$work/errors" || { cat "$work/errors"; exit 1; }
bytes=$(stat -c %s "$work/played.raw")
# Stereo float frames for about 2 s: paced by the clock, the device's buffer ahead.
[ "$bytes" -gt $((44100 * 8 * 3 / 2)) ] && [ "$bytes" -lt $((44100 * 8 * 3)) ] ||
  { echo "played $bytes bytes in 2 s"; exit 1; }
peak=$(od -An -v -f "$work/played.raw" | awk '{for (i = 1; i <= NF; ++i) {v = $i < 0 ? -$i : $i; if (v > m) m = v}} END {print m + 0}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.2499 && p < 0.2501) }' || { echo "peak $peak, want the input's 0.25"; exit 1; }

"$host" edit "$plugin" --seconds 0.5 --device vemo_no_such_device 2>"$work/errors"
[ "$(cat "$work/errors")" = 'vemo-host: no audio device "vemo_no_such_device" (No such file or directory); the plug-in runs, silently' ] ||
  { echo "message: $(cat "$work/errors")"; exit 1; }
echo "1 passed, 0 failed"
