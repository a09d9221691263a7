# Shared by run-short.sh and run-long.sh: the targets and how each one is run.
fuzz_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fuzz_targets=(bmp vertex order element mesh object_list wave)

# Limits that turn a runaway allocation or a hang into a reported failure.
fuzz_limits=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -max_len=4096)

fuzz_binary() {
  local build="$1" name="$2"
  local bin="$build/fuzz/${name}_fuzz"
  if [ ! -x "$bin" ]; then
    echo "fuzz: $bin is missing (build the fuzz targets first)" >&2
    return 1
  fi
  echo "$bin"
}

# Runs a target binary with the limits, leak detection on, then the given arguments.
fuzz_run() {
  local bin="$1"
  shift 2
  ASAN_OPTIONS=detect_leaks=1 "$bin" -detect_leaks=1 "${fuzz_limits[@]}" "$@"
}

# The inputs of a target listed as still open (first word of each line of OPEN).
fuzz_open_inputs() {
  local list="$fuzz_dir/regressions/$1/OPEN"
  [ -f "$list" ] || return 0
  grep -vE '^\s*(#|$)' "$list" | awk '{print $1}'
}

# Replays every saved input of a target, one by one. Returns 0 when all pass; 2 when only
# inputs listed in OPEN still fail (reported, not fatal); 1 when any other input fails.
fuzz_replay() {
  local bin="$1" name="$2" log="$3"
  local dir="$fuzz_dir/regressions/$name"
  [ -d "$dir" ] || return 0
  local open status=0 file base
  open=" $(fuzz_open_inputs "$name" | tr '\n' ' ') "
  for file in "$dir"/*; do
    base="$(basename "$file")"
    [ -f "$file" ] && [ "$base" != OPEN ] || continue
    if fuzz_run "$bin" "$name" "$file" >/dev/null 2>"$log"; then
      [[ "$open" == *" $base "* ]] && echo "fuzz: $name/$base passes now: remove it from OPEN"
      continue
    fi
    if [[ "$open" == *" $base "* ]]; then
      echo "fuzz: $name/$base still fails (known open fault: $(grep -E "^$base " "$dir/OPEN" | cut -d' ' -f2-))"
      [ "$status" = 1 ] || status=2
    else
      echo "fuzz: $name fails on the saved input $base:" >&2
      grep -E "ERROR|runtime error|SUMMARY|#[0-9]+ " "$log" | head -n 20 >&2
      status=1
    fi
  done
  return "$status"
}
