#!/bin/sh
# Runs a Windows program of the cross build under wine64 (the build's
# CMAKE_CROSSCOMPILING_EMULATOR): quiet unless WINEDEBUG asks otherwise.
WINEDEBUG="${WINEDEBUG:--all}"
export WINEDEBUG
for wine in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$wine" >/dev/null 2>&1; then
    exec "$wine" "$@"
  fi
done
echo "wine-run.sh: wine64 is not installed (scripts/install-deps.sh installs it)" >&2
exit 127
