#!/usr/bin/env bash
# Installs what is missing, builds everything (also a sanitizer build) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh test
jobs=$(nproc)
# The Windows build and its tests under Wine run beside the native stages.
mkdir -p build && bash scripts/test-windows.sh >build/test-windows.log 2>&1 & windows_pid=$!

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j"$jobs"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTOBRIN_SANITIZE=ON -DTOBRIN_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs"
if [ -f fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DTOBRIN_FUZZ=ON \
    -DTOBRIN_TESTS=OFF -DTOBRIN_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs"
fi

source scripts/xvfb.sh
# The game keeps its scenes until the process ends by design; leaks are the fuzzers' concern.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== sanitizer build: unit tests"
ctest --test-dir build/asan --output-on-failure -j"$jobs" -L unit
if [ -x fuzz/run-short.sh ]; then
  echo "== fuzz targets, briefly"
  fuzz/run-short.sh build/fuzz
fi
echo "== release build: every test"
ctest --test-dir build/release --output-on-failure -j"$jobs"
echo "== Windows build under Wine (scripts/test-windows.sh)"
wait "$windows_pid" && windows_rc=0 || windows_rc=$?
grep -v '^ALSA lib\|^XGetInputFocus' build/test-windows.log || true
exit "$windows_rc"
