#!/usr/bin/env bash
# Formats the suite's C and C++ sources with the repository's .clang-format.
#   scripts/format.sh            rewrite every source file in place
#   scripts/format.sh --check    change nothing; list the files that differ from
#                                the style (with their diff) and fail if any do
#   scripts/format.sh FILE...    format only these files (with --check: check them)
# Files are the tracked and untracked-but-not-ignored *.c/*.cc/*.cpp/*.h/*.hpp
# of the repository; build folders and anything under a third_party/ or
# generated/ folder are left alone. CLANG_FORMAT names the binary to use.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
files=()
for argument in "$@"; do
  case "$argument" in
    --check) check=1 ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "format.sh: unknown option $argument" >&2; exit 2 ;;
    *) files+=("$argument") ;;
  esac
done

clang_format=${CLANG_FORMAT:-}
if [ -z "$clang_format" ]; then
  for candidate in clang-format clang-format-14; do
    if command -v "$candidate" >/dev/null 2>&1; then
      clang_format=$candidate
      break
    fi
  done
fi
if [ -z "$clang_format" ]; then
  echo "format.sh: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

if [ ${#files[@]} -eq 0 ]; then
  while IFS= read -r -d '' file; do
    files+=("$file")
  done < <(git ls-files -z --cached --others --exclude-standard -- \
             '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' \
             ':!:build*/**' ':!:**/third_party/**' ':!:**/generated/**')
fi

[ ${#files[@]} -eq 0 ] && exit 0
jobs=${JOBS:-$(nproc)}

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$jobs" "$clang_format" --style=file -i
  exit 0
fi

# One clang-format run per batch of files says which files differ (each batch
# writes its own list, so parallel batches cannot mix their lines); only those
# files are formatted again to show their diff.
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
printf '%s\0' "${files[@]}" |
  xargs -0 -n 32 -P "$jobs" sh -c '"$0" --style=file --dry-run "$@" 2>&1 >/dev/null |
    sed -n "s/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p" \
    >"$(mktemp -p "'"$lists"'")"' "$clang_format"
mapfile -t differing < <(cat "$lists"/* 2>/dev/null | sort -u)
different=${#differing[@]}
for file in "${differing[@]}"; do
  "$clang_format" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
done

if [ "$different" -ne 0 ]; then
  echo "format.sh: $different file(s) differ from .clang-format; run scripts/format.sh" >&2
  exit 1
fi
