#!/usr/bin/env bash
# compare_renders.sh LINUX_BUILD WINDOWS_BUILD: renders the drum machine's
# default program "PulsorRand" (two bars, from the factory content) with the
# Linux vemo-host and PulsorDrumSynth.so, and with vemo-host.exe and
# PulsorDrumSynth.dll under wine64; then runs that render through every effect's
# default program on both. Each pair must agree within the tolerance. Measured
# on 2026-12-14: every one of the nine renders was bit-identical (largest
# difference 0); the Windows C library's maths (powf, expf, ...) has been seen
# to move single samples by up to 7e-7 in earlier builds, and feedback (reverb,
# delay) can carry that along, so renders are compared to 1e-5 (-100 dBFS)
# rather than bit for bit. WINEPREFIX and the
# wine server are the caller's (scripts/test-windows.sh).
set -euo pipefail
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
tolerance=${RENDER_TOLERANCE:-1e-5}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

work="$windows/render-compare"
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows" "$work/data/VEMO Studio" "$work/config"
app="$work/data/VEMO Studio/Pulsor Drums"
"$linux/bin/vemo-content" tools/vemo-content/grooves "$app" >/dev/null
program="$app/Programs/PulsorRand.fxp"

# The application folder: through the XDG folders on Linux, through the
# drum machine's "FilesPath" setting in the registry under wine.
"$wine" reg add 'HKCU\Software\PulsorDrums\Settings' /v FilesPath /t REG_SZ \
  /d "$("$wine" winepath -w "$app")" /f >/dev/null

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
"$linux/bin/vemo-host" render "$linux/vst/PulsorDrumSynth.so" --program "$program" --bars 2 \
  --out "$work/linux/PulsorDrumSynth.wav" >/dev/null
"$wine" "$windows/bin/vemo-host.exe" render "$windows/vst/PulsorDrumSynth.dll" --program "$program" \
  --bars 2 --out "$work/windows/PulsorDrumSynth.wav" >/dev/null

failed=0
compare() {
  local name=$1
  printf '%-16s ' "$name"
  "$linux/tests/wav_compare" "$work/linux/$name.wav" "$work/windows/$name.wav" "$tolerance" || failed=1
}
compare PulsorDrumSynth

input="$work/linux/PulsorDrumSynth.wav"
for library in "$linux"/vst/Vemo*.so; do
  name=$(basename "$library" .so)
  "$linux/bin/vemo-host" process "$library" "$input" "$work/linux/$name.wav" >/dev/null
  "$wine" "$windows/bin/vemo-host.exe" process "$windows/vst/$name.dll" "$input" \
    "$work/windows/$name.wav" >/dev/null
  compare "$name"
done
if [ "$failed" != 0 ]; then
  echo "renders differ by more than $tolerance"
  exit 1
fi
echo "ok: every render within $tolerance of the Linux build's"
