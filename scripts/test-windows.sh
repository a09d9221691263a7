#!/usr/bin/env bash
# The Windows build, tested under Wine: builds the zip and the cross-built unit
# tests, then runs the unit tests and the end-to-end cases against tobrin.exe.
# Usage: scripts/test-windows.sh   (packages come from scripts/deps.sh test)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=build/windows
bash scripts/build-windows.sh "$build" >/dev/null

source scripts/wine-prefix.sh
# An X server of our own for the unit tests (the end-to-end cases start one each).
trap tobrin_wine_cleanup EXIT
tobrin_wine_display
# The unit tests' sound device: one that takes everything and plays it nowhere.
printf 'pcm.!default {\n  type null\n}\n' > "$HOME/.asoundrc"

echo "== Windows build under Wine: unit tests"
template=$WINEPREFIX
tobrin_wine_clone "$TOBRIN_WINE_DIR/unit"
# Under a loaded machine Wine now and then kills a test process as it exits, after its
# last test passed: a test that fails is run once more before it counts.
retry="--repeat until-pass:2"
# The sound-bank tests first and alone: the first programs to open a sound device in a
# fresh prefix race to record it there, and a loser finds no device.
WINEPREFIX="$TOBRIN_WINE_DIR/unit" ctest --test-dir "$build" --output-on-failure $retry -L unit \
  -R sound_bank
WINEPREFIX="$TOBRIN_WINE_DIR/unit" ctest --test-dir "$build" --output-on-failure $retry -j"$(nproc)" \
  -L unit -E sound_bank
WINEPREFIX="$TOBRIN_WINE_DIR/unit" wineserver -k || true

echo "== Windows build under Wine: end-to-end"
cases=(start_and_quit title_menu drive_and_fire escape_then_quit game_over missing_ground
       missing_menu_picture no_audio_device radar_dot_moves)
artifacts="$build/e2e-failed"
rm -rf "$artifacts"
# Like the unit tests, a case is played once more before it fails: Wine now and then faults
# while it starts a program on a loaded machine.
play_case() {
  for attempt in 1 2; do
    python3 tests/e2e/game_test.py --game "$build/tobrin.exe" --source . --wine "$template" \
      --failure-artifacts "$artifacts" "$1" && return 0
    [ "$attempt" = 1 ] && echo "(once more: $1)"
  done
  return 1
}
export -f play_case
export build template artifacts
printf '%s\n' "${cases[@]}" | xargs -P "${#cases[@]}" -I{} bash -c 'play_case "$1"' _ {}
