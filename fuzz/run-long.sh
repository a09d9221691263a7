#!/usr/bin/env bash
# Runs every fuzz target for a long time, several at once, keeping a growing corpus and the
# crashing inputs under the work directory, and prints executions and findings per target.
# Usage: fuzz/run-long.sh BUILD_DIR [SECONDS=600] [WORK_DIR=BUILD_DIR/fuzz-long] [TARGET...]
set -uo pipefail
source "$(dirname "$0")/targets.sh"
build="${1:?usage: run-long.sh BUILD_DIR [SECONDS] [WORK_DIR] [TARGET...]}"
seconds="${2:-600}"
work="${3:-$build/fuzz-long}"
shift $(( $# < 3 ? $# : 3 ))
selected=("$@")
[ ${#selected[@]} -gt 0 ] || selected=("${fuzz_targets[@]}")
unset ASAN_OPTIONS UBSAN_OPTIONS
mkdir -p "$work"

pids=()
for name in "${selected[@]}"; do
  bin="$(fuzz_binary "$build" "$name")" || exit 1
  mkdir -p "$work/$name/corpus" "$work/$name/crashes"
  # -fork keeps going after a finding, so one run reports every distinct fault it meets.
  fuzz_run "$bin" "$name" -max_total_time="$seconds" \
    -print_final_stats=1 -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -artifact_prefix="$work/$name/crashes/" "$work/$name/corpus" "$fuzz_dir/corpus/$name" \
    >"$work/$name/log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

status=0
for name in "${selected[@]}"; do
  log="$work/$name/log"
  # Fork mode prints "#N: cov: ... exec/s R oom/timeout/crash: a/b/c time: Ts ...".
  last=$(grep -E '^#[0-9]+: cov' "$log" | tail -1)
  total=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  rate=$(sed -nE 's/.*exec\/s:? ([0-9]+).*/\1/p' <<<"$last")
  faults=$(sed -nE 's/.*oom\/timeout\/crash: ([0-9\/]+).*/\1/p' <<<"$last")
  crashes=$(find "$work/$name/crashes" -type f | wc -l)
  echo "$name: ${total:-?} executions (last ${rate:-?}/s), oom/timeout/crash ${faults:-?}," \
    "$crashes inputs saved, corpus $(ls "$work/$name/corpus" | wc -l)"
  [ "$crashes" -eq 0 ] || status=1
done
exit "$status"
