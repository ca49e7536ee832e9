#!/usr/bin/env bash
# The main job: installs the build dependencies, builds the suite (Release),
# installs the plug-ins where Linux hosts look for them, installs the drum
# machine's factory content into its application folder, shows what was
# installed and renders the default program to a WAV file.
#
# The drum machine goes into ~/.vst/, the effects into ~/.vst/VEMO Effects/
# (where the drum machine finds them too); the factory content (samples,
# kits, programs, pattern sets) into "$XDG_DATA_HOME/VEMO Studio/Pulsor
# Drums/" (~/.local/share when XDG_DATA_HOME is unset).
#   VST_DIR    install folder of the plug-ins (default ~/.vst)
#   JOBS       parallel build jobs (default: number of cores)
#   BUILD_DIR  build folder (default build)
#   DEMO_WAV   where the demo goes (default demo.wav in this folder)
#
# Safe to run again: every file is replaced whole (written beside its place,
# then moved over it). A content file you changed since it was installed is
# kept; the factory version stays in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
build=${BUILD_DIR:-build}
vst_dir=${VST_DIR:-$HOME/.vst}
effects_dir="$vst_dir/VEMO Effects"
demo=${DEMO_WAV:-$PWD/demo.wav}

# The drum machine's application folder, found the way the plug-in finds it:
# $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home="$HOME/.local/share" ;;
esac
app_dir="$data_home/VEMO Studio/Pulsor Drums"

# Copies a file over its target so that nothing ever sees half of it.
install_file() {
  local source=$1 target=$2
  mkdir -p "$(dirname "$target")"
  cp "$source" "$target.tmp.$$" && mv -f "$target.tmp.$$" "$target"
}

echo "== Building (Release)"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$jobs"

echo "== Installing plug-ins"
mkdir -p "$vst_dir" "$effects_dir"
installed=()
for plugin in "$build"/vst/*.so; do
  [ -e "$plugin" ] || continue
  name=$(basename "$plugin")
  case "$name" in
    PulsorDrumSynth*) target="$vst_dir/$name" ;;
    *) target="$effects_dir/$name" ;;
  esac
  install_file "$plugin" "$target"
  installed+=("$target")
  echo "installed $target"
done

echo "== Installing the drum machine's factory content"
content="$build/content"
rm -rf "$content"
"$build"/bin/vemo-content tools/vemo-content/grooves "$content" >/dev/null
# The record of what was installed: a file still as recorded is factory
# content and may be replaced by a newer one; any other file is the user's.
manifest="$app_dir/.factory-content"
mkdir -p "$app_dir"
new_manifest="$manifest.tmp.$$"
: >"$new_manifest"
changed=0 kept=0
while IFS= read -r -d '' file; do
  relative=${file#"$content"/}
  target="$app_dir/$relative"
  sum=$(sha256sum <"$file" | cut -d' ' -f1)
  if [ -e "$target" ]; then
    current=$(sha256sum <"$target" | cut -d' ' -f1)
    if [ "$current" != "$sum" ]; then
      recorded=$(grep -F -x -- "$current  $relative" "$manifest" 2>/dev/null || true)
      if [ -z "$recorded" ]; then
        echo "kept your own $target (the factory version is $file)"
        kept=$((kept + 1))
        continue
      fi
      install_file "$file" "$target"
      changed=$((changed + 1))
    fi
  else
    install_file "$file" "$target"
    changed=$((changed + 1))
  fi
  printf '%s  %s\n' "$sum" "$relative" >>"$new_manifest"
done < <(find "$content" -type f -print0 | sort -z)
mv -f "$new_manifest" "$manifest"
echo "content in $app_dir ($changed files new or updated, $kept of yours kept)"

echo "== Installed plug-ins"
if [ ${#installed[@]} -eq 0 ]; then
  echo "(no plug-ins are built yet)"
fi
for plugin in "${installed[@]}"; do
  "$build"/bin/vemo-host info "$plugin"
  echo
done

echo "== Demo: the default program"
# Rendered with settings of its own, so the drum machine's saved state and
# settings of your own sessions stay as they are.
case "$build" in
  /*) demo_settings="$build/demo-settings" ;;
  *) demo_settings="$PWD/$build/demo-settings" ;;
esac
mkdir -p "$demo_settings"
trap 'rm -f "$demo.tmp.$$"' EXIT
XDG_CONFIG_HOME="$demo_settings" XDG_DATA_HOME="$data_home" \
  "$build"/bin/vemo-host render "$build"/vst/PulsorDrumSynth.so \
  --program "$app_dir/Programs/PulsorRand.fxp" --bars 8 --format pcm16 --out "$demo.tmp.$$"
mv -f "$demo.tmp.$$" "$demo"
echo "Demo written to $demo: eight bars of the default program PulsorRand."
echo "Done. Tools are in $build/bin/ (try: $build/bin/vemo-host --help)."
