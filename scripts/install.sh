#!/usr/bin/env bash
# The main job: installs the build dependencies, builds the suite (Release),
# installs the plug-ins where Linux hosts look for them and shows what was
# installed. The drum machine goes into ~/.vst/, the effects into
# ~/.vst/VEMO Effects/ (where the drum machine finds them too).
#   VST_DIR   install folder (default ~/.vst)
#   JOBS      parallel build jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
vst_dir=${VST_DIR:-$HOME/.vst}
effects_dir="$vst_dir/VEMO Effects"

echo "== Building (Release)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

echo "== Installing plug-ins"
mkdir -p "$vst_dir" "$effects_dir"
installed=()
for plugin in build/vst/*.so; do
  [ -e "$plugin" ] || continue
  name=$(basename "$plugin")
  case "$name" in
    PulsorDrumSynth*) target="$vst_dir/$name" ;;
    *) target="$effects_dir/$name" ;;
  esac
  # Replace atomically so a running host never sees a half-written library.
  cp "$plugin" "$target.tmp.$$" && mv -f "$target.tmp.$$" "$target"
  installed+=("$target")
  echo "installed $target"
done

echo "== Installed plug-ins"
if [ ${#installed[@]} -eq 0 ]; then
  echo "(no plug-ins are built yet)"
fi
for plugin in "${installed[@]}"; do
  build/bin/vemo-host info "$plugin"
  echo
done
echo "Done. Tools are in build/bin/ (try: build/bin/vemo-host --help)."
