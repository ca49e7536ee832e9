#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test. Safe to run
# again: it installs only what is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format
  libpng-dev zlib1g-dev
  # Third-party VST 2.4 plug-ins the effect-slot tests host.
  lsp-plugins-vst zam-plugins dragonfly-reverb-vst dpf-plugins-vst zynaddsubfx-vst amsynth
  libcairo2-dev libfontconfig-dev libxcb1-dev libxcb-shm0-dev fonts-liberation
  xvfb xauth xdotool
  # vemo-host edit plays through the default ALSA device.
  libasound2-dev
  # The Windows build (scripts/test-windows.sh): mingw-w64 with the posix
  # thread model, zlib for it, and wine64 to run the tests.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev wine64
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: need root (or sudo) to install: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
