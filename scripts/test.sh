#!/usr/bin/env bash
# Installs what is missing, builds everything (also a sanitizer build) and runs every test.
# Usage: scripts/test.sh [STAGE...]   (no names: every stage; see the list below)
# The stages run side by side, each into its own log under build/logs/; each log is printed
# whole when its stage ends, in the order named, except the last stage's, which streams live
# once the others are printed. The script fails if any stage failed, and its last line names
# the tests that passed only on a second run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Every stage, in the order they are printed; the release stage comes last, so that ctest's
# closing summary ends the output.
known=()
[ -f fuzz/CMakeLists.txt ] && known+=(fuzz)
known+=(windows package sanitizer release)
stages=()
for name in "$@"; do
  if [[ " ${known[*]} " != *" $name "* ]]; then
    echo "test.sh: no stage '$name'; the stages are: ${known[*]}" >&2
    exit 2
  fi
  [[ " ${stages[*]} " == *" $name "* ]] || stages+=("$name")
done
[ ${#stages[@]} -gt 0 ] || stages=("${known[@]}")

bash scripts/deps.sh test
jobs=$(nproc)
logs="$root/build/logs"
mkdir -p "$logs"

source scripts/xvfb.sh
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A stage is a function NAME_stage, run with set -e in a subshell of its own, and its NAME in
# the list at the top.
sanitizer_stage() {
  # A leak fails its test program; the suppressions cover system libraries only. (The fuzz
  # stage keeps the fuzzers' own settings.)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
  # The leak check stops every thread at exit, and now and then crashes on a thread that is
  # winding down at that moment: the software renderer's workers and the GL driver's shader
  # cache writer. The renderer draws on the test's own thread here instead (the same pixels),
  # and the cache, which a test never reuses, is off.
  export LP_NUM_THREADS=0
  export MESA_SHADER_CACHE_DISABLE=true
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTOBRIN_SANITIZE=ON -DTOBRIN_BENCH=OFF >/dev/null
  cmake --build build/asan -j"$jobs"
  echo "== sanitizer build: unit and scenario tests"
  ctest --test-dir build/asan --output-on-failure -j"$jobs" -L 'unit|scenario'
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

# What a stage passed only when run again (one name a line); test-windows.sh adds to it.
export TOBRIN_SECOND_RUNS="$logs/second-runs.txt"
: >"$TOBRIN_SECOND_RUNS"
second_runs() {
  echo "passed only on a second run: $(paste -sd, "$TOBRIN_SECOND_RUNS" | sed 's/,/, /g')"
}

declare -A pid
start=$(date +%s)
for name in "${stages[@]}"; do
  rm -f "$logs/$name.seconds"
  : >"$logs/$name.log"  # there before the live stage's reader looks
  (
    set -e
    begun=$(date +%s)
    trap 'echo $(( $(date +%s) - begun )) >"$logs/$name.seconds"' EXIT
    "${name}_stage"
  ) >"$logs/$name.log" 2>&1 &
  pid[$name]=$!
done

failed=()
last=${stages[-1]}
for name in "${stages[@]}"; do
  status=0
  if [ "$name" = "$last" ]; then
    echo "==== stage $name, live; log $logs/$name.log"
    tail -n +1 -s 0.2 --pid="${pid[$name]}" -f "$logs/$name.log" || true
  fi
  wait "${pid[$name]}" || status=$?
  took=$(cat "$logs/$name.seconds" 2>/dev/null || echo "?")
  outcome=$([ "$status" = 0 ] && echo ok || echo "FAILED ($status)")
  echo "==== stage $name: $outcome in $took s, $(( $(date +%s) - start )) s since the start;" \
    "log $logs/$name.log"
  [ "$name" = "$last" ] || cat "$logs/$name.log"
  [ "$status" = 0 ] || failed+=("$name")
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed stages: ${failed[*]}" >&2
  second_runs
  exit 1
fi
echo "test.sh: $([ $# = 0 ] && echo "every stage" || echo "${stages[*]}") passed in" \
  "$(( $(date +%s) - start )) s"
second_runs
