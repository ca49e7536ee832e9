#!/usr/bin/env bash
# A review picture of every effect editor at its default program: each
# plug-in's editor opened by `vemo-host screenshot` in a window (under a
# virtual display of its own when there is no DISPLAY), the pictures put on
# one captioned sheet by `vemo-artgen --review-sheet`.
#
#   scripts/editor-review.sh [BUILD_DIR] [OUT.png]
#
# BUILD_DIR defaults to build, OUT.png to BUILD_DIR/review/editors.png; the
# single screenshots stay beside it. Effects not built yet are left out.
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/review/editors.png}")
effects=(Filter Overdrive Compressor Limiter Reverb Delay Flanger Chorus)

if [ -z "${DISPLAY:-}" ] && [ -z "${VEMO_REVIEW_INNER:-}" ]; then
  exec env VEMO_REVIEW_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$out"
fi

folder=$(dirname "$out")
mkdir -p "$folder"
pictures=()
for effect in "${effects[@]}"; do
  plugin="$build/vst/Vemo$effect.so"
  if [ ! -f "$plugin" ]; then
    echo "editor-review: $plugin not built; left out" >&2
    continue
  fi
  shot="$folder/Vemo$effect.png"
  if "$build/bin/vemo-host" screenshot "$plugin" "$shot"; then
    pictures+=("Vemo$effect (program 0)=$shot")
  else
    echo "editor-review: no picture of Vemo$effect" >&2
  fi
done
[ ${#pictures[@]} -gt 0 ] || { echo "editor-review: no editor to show" >&2; exit 1; }
"$build/bin/vemo-artgen" --review-sheet "$out" "${pictures[@]}"
echo "$out"
