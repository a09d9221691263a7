#!/usr/bin/env bash
# The Windows build, tested under Wine: builds the zip and the cross-built unit
# tests, then runs the unit tests and the end-to-end cases against tobrin.exe.
# A test that failed through Wine's own fault, and no other, runs once more; what then
# passes is named in the last line, and in $TOBRIN_SECOND_RUNS (set by scripts/test.sh).
# Usage: scripts/test-windows.sh   (packages come from scripts/deps.sh test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=build/windows
bash scripts/build-windows.sh "$build" >/dev/null

source scripts/wine-prefix.sh
export TOBRIN_WINE_DIR
# A program that faults has Wine's debugger print its report and end, instead of a crash
# dialog that waits for someone to close it (a fault would otherwise run into the timeout).
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -k || true  # the registry written out for the copies
wineserver -w || true
# An X server of our own for the unit tests (the end-to-end cases start one each).
trap tobrin_wine_cleanup EXIT
tobrin_wine_display
# The unit tests' sound device: one that takes everything and plays it nowhere.
printf 'pcm.!default {\n  type null\n}\n' > "$HOME/.asoundrc"

# What passed only on a second run, one name a line.
if [ -z "${TOBRIN_SECOND_RUNS:-}" ]; then
  export TOBRIN_SECOND_RUNS="$root/$build/second-runs.txt"
  : >"$TOBRIN_SECOND_RUNS"
fi
first_second_run=$(wc -l <"$TOBRIN_SECOND_RUNS")

# Wine's own words as a program dies in it: its fault handler ("wine: Unhandled page fault on
# read access to ... (thread 0024), starting debugger..."), its debugger ("Unhandled
# exception"), its loader, and a client that lost its server. WINEDEBUG=-all
# leaves only these unconditional lines; err:seh is its exception channel when the log is on.
wine_crash='^(wine: (Unhandled |could not load kernel32|failed to start|failed to load start'
wine_crash+='|failed to create main module|could not find BaseThreadInitThunk'
wine_crash+='|failed to map the shared user data)|Unhandled exception|wine client error:'
wine_crash+='|([0-9a-f]+:)?err:seh:)'
export wine_crash

# Of the tests that failed in a ctest run (its JUnit file and its output), the names when
# Wine's fault felled every one of them: GoogleTest printed its closing "[  PASSED  ]" and
# no "[  FAILED  ]" before the process failed (not by ctest's timeout), or Wine's crash text
# came before the first test ran. Nothing when any test failed by itself.
wine_felled='
import os, re, sys, xml.etree.ElementTree as ET
crash = re.compile(os.environ["wine_crash"])
console = open(sys.argv[2], errors="replace").read()
timed_out = set(re.findall(r"Test +#\d+: (\S+) \.*\*+Timeout", console))
wine, own = [], []
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") != "fail":
        continue
    name, out = case.get("name"), case.findtext("system-out") or ""
    started = passed = failed = crashed = False
    for line in out.splitlines():
        started = started or line.startswith("[ RUN      ]")
        failed = failed or line.startswith("[  FAILED  ]")
        passed = passed or re.match(r"\[  PASSED  \] \d+ tests?\.", line) is not None
        crashed = crashed or (not started and crash.match(line) is not None)
    felled = (passed and not failed and name not in timed_out) or crashed
    (wine if felled else own).append(name)
print(" ".join(wine if not own else []))
'

echo "== Windows build under Wine: unit tests"
template=$WINEPREFIX
tobrin_wine_clone "$TOBRIN_WINE_DIR/unit"
# One ctest run (NAME, then ctest's selection). Under a loaded machine Wine now and then kills
# a test process as it exits, after its last test passed, or faults as it starts one: the
# tests that failed so, and only when no other failed, run again, one at a time, up to twice
# (a retry can be felled the same way).
unit_tests() {
  local name=$1 attempt status again rerun=""
  shift
  for attempt in 1 2 3; do
    local junit="$TOBRIN_WINE_DIR/unit-$name-$attempt.xml"
    local console="$TOBRIN_WINE_DIR/unit-$name-$attempt.log"
    status=0
    WINEPREFIX="$TOBRIN_WINE_DIR/unit" ctest --test-dir "$build" --output-on-failure \
      --output-junit "$junit" "$@" 2>&1 | tee "$console" || status=$?
    [ "$status" = 0 ] && break
    again=$(python3 -c "$wine_felled" "$junit" "$console")
    [ -n "$again" ] && [ "$attempt" != 3 ] || return 1
    echo "(Wine's fault, not the tests': $again, once more)"
    [ -n "$rerun" ] || rerun=$again
    set -- -R "^(${again// /|})\$"
  done
  [ -z "$rerun" ] || printf 'windows %s\n' $rerun >>"$TOBRIN_SECOND_RUNS"
}
# The sound-bank tests first and alone: the first programs to open a sound device in a
# fresh prefix race to record it there, and a loser finds no device.
unit_tests sound -L unit -R sound_bank
unit_tests rest -j"$(nproc)" -L unit -E sound_bank
WINEPREFIX="$TOBRIN_WINE_DIR/unit" wineserver -k || true

echo "== Windows build under Wine: end-to-end"
# The cases the table in game_test.py marks for Wine (why others stay out is said there).
case_list=$(python3 tests/e2e/game_test.py --list wine)
mapfile -t cases <<<"$case_list"
artifacts="$build/e2e-failed"
rm -rf "$artifacts"
# A case is played once more only when Wine faulted as it started the game: the window never
# came, and the game's standard error holds Wine's crash text. Each attempt's output is
# printed whole when it ends.
play_case() {
  local log="$TOBRIN_WINE_DIR/case-$1.log" status
  for attempt in 1 2; do
    status=0
    python3 tests/e2e/game_test.py --game "$build/tobrin.exe" --source . --wine "$template" \
      --failure-artifacts "$artifacts" "$1" >"$log" 2>&1 || status=$?
    cat "$log"
    if [ "$status" = 0 ]; then
      [ "$attempt" = 1 ] || echo "windows e2e $1" >>"$TOBRIN_SECOND_RUNS"
      return 0
    fi
    [ "$attempt" = 1 ] && grep -Eq "before its window appeared|no game window within" "$log" &&
      grep -Eq "$wine_crash" "$log" || return 1
    echo "(Wine faulted as it started $1: once more)"
  done
}
export -f play_case
export build template artifacts
status=0
printf '%s\n' "${cases[@]}" | xargs -P "${#cases[@]}" -I{} bash -c 'play_case "$1"' _ {} ||
  status=$?
echo "passed only on a second run: $(tail -n +$((first_second_run + 1)) "$TOBRIN_SECOND_RUNS" |
  paste -sd, | sed 's/,/, /g')"
exit "$status"
