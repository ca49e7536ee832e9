#!/usr/bin/env bash
# Builds and runs every test: the source format check (scripts/format.sh), the
# Release build with its unit and integration tests and a short benchmark smoke
# run, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, the
# threaded tests (ctest label "tsan") under ThreadSanitizer, and each fuzz
# target for a short while.
#   FUZZ_SECONDS  seconds per fuzz target (default 20; 0 skips fuzzing)
#   JOBS          parallel build jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-20}

# Rebuilds are much faster with a compiler cache when one is installed.
# Paths are hashed relative to the repository root and the build folder is
# left out of the hash of debug builds, so a clone in any other folder (CI)
# hits the cache of earlier builds of the same sources. Sources embedding files
# with .incbin (resources) are never cached: ccache refuses them, as it cannot
# see the embedded file, so a changed resource is never served stale.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD"
  export CCACHE_NOHASHDIR=true
fi

echo "== Format check"
bash scripts/format.sh --check

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Benchmarks (smoke run)"
for bench in build/bench/*; do
  [ -x "$bench" ] || continue
  "$bench" --benchmark_min_time=0.01 >/dev/null
  echo "ok: $(basename "$bench")"
done

bash scripts/test-windows.sh

echo "== Sanitizer build (ASan + UBSan) and tests"
# Leaks of system libraries we cannot fix are listed in tests/sanitizers/lsan.supp;
# the build runs our generators (art) under the sanitizers too.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMO_SANITIZE=ON -DVEMO_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== ThreadSanitizer build (threaded tests only) and tests"
# Only the executables labelled "tsan" (target vemo_tsan_tests) and what they
# load are built; any report fails the case (TSan's exit code).
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMO_TSAN=ON -DVEMO_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-tsan -j"$jobs" --target vemo_tsan_tests
TSAN_OPTIONS=second_deadlock_stack=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L tsan

if [ "$fuzz_seconds" != "0" ]; then
  echo "== Fuzz targets (${fuzz_seconds}s each)"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMO_FUZZ=ON "${launcher[@]}" >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
  for fuzzer in build-fuzz/bin/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="tests/fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" $seeds 2>build-fuzz/"$name".log \
      || { tail -n 40 build-fuzz/"$name".log; echo "fuzz target $name failed"; exit 1; }
    echo "ok: $name"
  done
fi

echo "All tests passed."
