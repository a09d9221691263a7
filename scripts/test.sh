#!/usr/bin/env bash
# Installs what is missing, builds everything (also a sanitizer build) and runs every test.
# The stages run side by side, each into its own log under build/logs/; each log is printed
# whole when its stage ends, in the order below, and the script fails if any stage failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh test
jobs=$(nproc)
logs="$root/build/logs"
mkdir -p "$logs"

source scripts/xvfb.sh
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A stage is a function NAME_stage, run with set -e in a subshell of its own, and its NAME in
# the list below.
sanitizer_stage() {
  # A leak fails its test program; the suppressions cover system libraries only. (The fuzz
  # stage keeps the fuzzers' own settings.)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTOBRIN_SANITIZE=ON -DTOBRIN_BENCH=OFF >/dev/null
  cmake --build build/asan -j"$jobs"
  echo "== sanitizer build: unit tests"
  ctest --test-dir build/asan --output-on-failure -j"$jobs" -L unit
}

fuzz_stage() {
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DTOBRIN_FUZZ=ON \
    -DTOBRIN_TESTS=OFF -DTOBRIN_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs"
  echo "== fuzz targets, briefly"
  fuzz/run-short.sh build/fuzz
}

release_stage() {
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release -j"$jobs"
  echo "== release build: every test"
  ctest --test-dir build/release --output-on-failure -j"$jobs"
}

# The Windows zip, its unit tests and its end-to-end cases under Wine.
windows_stage() {
  bash scripts/test-windows.sh
}

# The packages a player installs, built apart in build/package; the .deb is installed
# on this machine and purged again.
package_stage() {
  bash scripts/test-packages.sh
}

# The release stage comes last, so that ctest's closing summary ends the output.
stages=()
[ -f fuzz/CMakeLists.txt ] && stages+=(fuzz)
stages+=(windows package sanitizer release)

declare -A pid
start=$(date +%s)
for name in "${stages[@]}"; do
  ( set -e; "${name}_stage" ) >"$logs/$name.log" 2>&1 &
  pid[$name]=$!
done

failed=()
for name in "${stages[@]}"; do
  status=0
  wait "${pid[$name]}" || status=$?
  echo "==== stage $name: $([ "$status" = 0 ] && echo ok || echo "FAILED ($status)")," \
    "$(( $(date +%s) - start )) s since the start; log $logs/$name.log"
  cat "$logs/$name.log"
  [ "$status" = 0 ] || failed+=("$name")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed stages: ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: every stage passed in $(( $(date +%s) - start )) s"
