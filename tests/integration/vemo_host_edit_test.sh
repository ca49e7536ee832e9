#!/usr/bin/env bash
# vemo-host edit under a virtual display: drag the filter's Freq knob with
# xdotool, close the window as a user would, and check that the parameter
# moved and the host heard beginEdit, automate and endEdit in that order;
# then vemo-host screenshot writes a PNG of the editor's size.
set -euo pipefail
host=$1
plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$host" edit "$plugin" --param 1=0.5 --trace --seconds 20 >"$work/trace" 2>"$work/errors" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Filter \(1\.2\)$' | head -n 1)
sleep 0.5
# The Freq knob is at 43, 46, 84, 103: press at its centre, drag 50 pixels up.
xdotool mousemove --window "$window" 63 74 sleep 0.1 mousedown 1 sleep 0.1 \
  mousemove --window "$window" 63 49 sleep 0.1 mousemove --window "$window" 63 24 sleep 0.1 mouseup 1 sleep 0.3
xdotool windowclose "$window" || true
wait "$pid" || { cat "$work/errors"; exit 1; }

calls=$(grep -E '^(beginEdit|automate|endEdit) ' "$work/trace" | awk '{print $1}' | uniq | tr '\n' ' ')
[ "$calls" = "beginEdit automate endEdit " ] || { echo "host calls: $calls"; cat "$work/trace"; exit 1; }
freq=$(awk '$1 == "parameter" && $2 == 1 {print $3}' "$work/trace")
awk -v f="$freq" 'BEGIN { exit !(f > 0.64 && f < 0.68) }' || { echo "Freq is $freq, want 0.5 + 0.159"; exit 1; }

"$host" screenshot "$plugin" "$work/shot.png" --param 1=0.25
size=$(od -An -tu1 -j16 -N8 "$work/shot.png" | awk '{print $3 * 256 + $4, $7 * 256 + $8}')
[ "$size" = "584 140" ] || { echo "screenshot size $size"; exit 1; }
echo "1 passed, 0 failed"
