#!/usr/bin/env bash
# Replays the saved regression inputs, then runs each fuzz target a few seconds from its
# seed corpus; the targets run side by side, their reports come in target order.
# Usage: fuzz/run-short.sh BUILD_DIR   (FUZZ_SECONDS=n to change the time)
set -uo pipefail
source "$(dirname "$0")/targets.sh"
build="${1:?usage: run-short.sh BUILD_DIR}"
seconds="${FUZZ_SECONDS:-4}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Replays and runs must not stop on the first leak report of another tool.
unset ASAN_OPTIONS UBSAN_OPTIONS

# One target: its replay, then its run. Reports on stdout and stderr; fails like the target.
fuzz_one() {
  local name="$1" bin
  bin="$(fuzz_binary "$build" "$name")" || return 1
  fuzz_replay "$bin" "$name" "$work/$name-replay.log"
  case $? in
    0) ;;
    2) echo "fuzz: $name not fuzzed while its known open faults remain (see" \
         "fuzz/regressions/$name/OPEN)"
       return 0 ;;
    *) return 1 ;;
  esac
  mkdir -p "$work/$name"
  if fuzz_run "$bin" "$name" -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" "$fuzz_dir/corpus/$name" \
      >"$work/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    echo "fuzz: $name ok, ${runs:-?} runs in ${seconds}s"
    return 0
  fi
  echo "fuzz: $name FAILED" >&2
  tail -n 60 "$work/$name.log" >&2
  for artifact in "$work/$name"-*; do
    [ -f "$artifact" ] || continue
    echo "fuzz: crashing input (base64), save it under fuzz/regressions/$name/:" >&2
    base64 -w0 "$artifact" >&2
    echo >&2
  done
  return 1
}

pids=()
for name in "${fuzz_targets[@]}"; do
  fuzz_one "$name" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
done
failed=0
for i in "${!fuzz_targets[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$work/${fuzz_targets[$i]}.out"
  cat "$work/${fuzz_targets[$i]}.err" >&2
done
exit "$failed"
