#!/usr/bin/env bash
# Installs what is missing, builds and runs every test:
#   1. a Release build with the desktop window, the benchmarks and all tests;
#   2. the same tests (without the window) under AddressSanitizer and UBSan;
#   3. a short run of every fuzz target;
#   4. the command line cross-built for Windows and tested under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${USTCONV_FUZZ_SECONDS:-30}

scripts/install-deps.sh

echo "== Release build and tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSTCONV_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build-test
QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure -j "$jobs"

echo "== Sanitizer build and tests"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUSTCONV_SANITIZE=ON -DUSTCONV_BUILD_GUI=OFF >/dev/null
cmake --build build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

echo "== Fuzz targets, ${fuzz_seconds}s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DUSTCONV_BUILD_FUZZERS=ON -DUSTCONV_BUILD_GUI=OFF -DUSTCONV_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz
# The option alone must instrument every library: without coverage counters
# a target cannot find its way into the converters.
for library in build-fuzz/src/*/libustconv_*.a; do
  undefined=$(nm -u "$library")
  for hook in __sanitizer_cov_ __asan_ __ubsan_handle_; do
    if ! grep -q "$hook" <<<"$undefined"; then
      echo "$library is built without $hook instrumentation" >&2
      exit 1
    fi
  done
done
fuzz/run.sh build-fuzz "${fuzz_seconds}s" 1

# The command line for Windows, cross-built and tested under Wine against
# the Release build above (USTCONV_SKIP_WINDOWS=1 leaves it out).
if [ -z "${USTCONV_SKIP_WINDOWS:-}" ]; then
  echo "== Windows build under Wine"
  scripts/test-windows.sh "$PWD/build-test/src/cli/ustconv"
fi

echo "All tests passed."
