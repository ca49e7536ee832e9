#!/usr/bin/env bash
# The Windows stage of scripts/test.sh: cross-builds every deliverable as a
# 64-bit Windows DLL (and the tools as .exe) with mingw-w64, runs the unit and
# integration tests under wine64, checks that the 32-bit build compiles and
# links (only with VEMO_WINDOWS_I686=1: it doubles the stage's build time),
# and compares vemo-host.exe's renders with the Linux build's. Needs the
# Linux Release build in build/ (scripts/test.sh makes it first).
#   JOBS   parallel build jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-$(nproc)}
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=true
fi

# A wine prefix of the build's own, made once; the registry the tests write
# lives there. One wine server stays up for the whole stage.
export WINEPREFIX="$PWD/build-win64/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
fi
"$wineserver" -p 600 >/dev/null 2>&1 || true
# The first program on a new server starts wine's own services, which inherit
# its standard error and live as long as the server: started here, they hold
# no test's output open (ctest would wait for it until the timeout).
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT

echo "== Windows 64-bit build (mingw-w64) and tests under wine64"
cmake --preset windows-x64 >/dev/null
cmake --build build-win64 -j"$jobs"
# A wine process that has passed every case has been seen to hang on exit
# once (a loaded machine); such a test is run again, not waited for.
ctest --test-dir build-win64 --output-on-failure -j"$jobs" --timeout 120 --repeat after-timeout:2

if [ "${VEMO_WINDOWS_I686:-0}" = 1 ]; then
  echo "== Windows 32-bit build (compiles and links; nothing 32-bit runs here)"
  cmake --preset windows-x86 >/dev/null
  cmake --build build-win32 -j"$jobs"
  for library in build-win32/vst/*.dll; do
    cmake -DLIBRARY="$library" -DOBJDUMP=i686-w64-mingw32-objdump \
      -P tests/integration/check_exports.cmake >/dev/null
  done
  echo "ok: $(ls build-win32/vst/*.dll | wc -l) DLLs export VSTPluginMain and main only"
else
  echo "== Windows 32-bit build skipped (VEMO_WINDOWS_I686=1 builds it)"
fi

echo "== vemo-host.exe renders as the Linux build does"
bash tests/windows/compare_renders.sh build build-win64
