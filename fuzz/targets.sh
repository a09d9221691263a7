# Shared by run-short.sh and run-long.sh: the targets and how each one is run.
fuzz_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fuzz_targets=(bmp vertex order element mesh object_list wave)

# Limits that turn a runaway allocation or a hang into a reported failure.
fuzz_limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -max_len=4096)

# Prints the environment and the options for a target, for `env`.
fuzz_options() {
  echo "ASAN_OPTIONS=detect_leaks=1 -- -detect_leaks=1"
}

# Runs a target binary with its environment and options, then the given arguments.
fuzz_run() {
  local bin="$1" name="$2"
  shift 2
  local opts
  read -r -a opts <<<"$(fuzz_options "$name")"
  local envs=() args=() seen=0
  for o in "${opts[@]}"; do
    if [ "$o" = "--" ]; then seen=1; elif [ $seen = 0 ]; then envs+=("$o"); else args+=("$o"); fi
  done
  env "${envs[@]}" "$bin" "${args[@]}" "${fuzz_limits[@]}" "$@"
}

# Replays every saved crashing input of a target; fails when one still fails.
fuzz_replay() {
  local bin="$1" name="$2"
  local dir="$fuzz_dir/regressions/$name"
  [ -d "$dir" ] || return 0
  local files=("$dir"/*)
  [ -e "${files[0]}" ] || return 0
  fuzz_run "$bin" "$name" "${files[@]}" >/dev/null 2>"$3" || {
    echo "fuzz: $name fails on a saved regression input:" >&2
    tail -n 40 "$3" >&2
    return 1
  }
}
