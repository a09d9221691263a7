#!/usr/bin/env bash
# The packages as a player gets them, made by scripts/package.sh in build/package (apart
# from every other build): the .deb installed with apt-get, its game played from an empty
# folder, purged, and nothing of it left; a truncated .deb refused by apt-get itself; the
# tarball played where it is unpacked, in a folder with a space in its name; the zip's
# tobrin.exe played from its own folder under Wine.
# Usage: scripts/test-packages.sh   (as root: it installs and purges the package tobrin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="$root/build/package"
dist="$build/dist"

if [ "$(id -u)" -ne 0 ]; then
  echo "test-packages.sh: installs and purges the package tobrin, so it runs as root" >&2
  exit 1
fi
if [[ "$(dpkg-query -W -f='${Status}' tobrin 2>/dev/null)" == *" ok installed" ]]; then
  echo "test-packages.sh: the package tobrin is installed already, and this test would" \
    "purge it; remove it first (apt-get purge tobrin)" >&2
  exit 1
fi

bash scripts/package.sh "$dist" "$build"
version=$(cat "$build/linux/version")
deb="$dist/tobrin_${version}_amd64.deb"

work=$(mktemp -d /tmp/tobrin-packages-XXXXXX)
installing=no
cleanup() {
  status=$?
  if [ "$installing" = yes ]; then
    apt_get purge tobrin >/dev/null 2>&1 || dpkg --purge tobrin >/dev/null 2>&1 || true
  fi
  [ -n "${TOBRIN_WINE_DIR:-}" ] && tobrin_wine_cleanup
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" </dev/null
}
fail() {
  echo "FAIL $*" >&2
  exit 1
}
# play GAME FOLDER [CASE [game_test options]]: a case played in FOLDER as it stands; by
# default start_and_quit (the title comes up, Esc ends the game with exit code 0).
play() {
  local game=$1 folder=$2 case=${3:-start_and_quit}
  shift $(($# < 3 ? $# : 3))
  python3 tests/e2e/game_test.py --game "$game" --source . --in-place "$folder" "$@" "$case"
}

echo "== a truncated .deb"
# The dependencies come from the package lists, which a fresh machine may not have yet.
compgen -G "/var/lib/apt/lists/*_Packages*" >/dev/null || apt_get update -qq
cut="$work/tobrin_${version}_amd64.deb"
head -c "$(($(stat -c %s "$deb") / 2))" "$deb" >"$cut"
status=0
apt_get install "$cut" >"$work/apt.log" 2>&1 || status=$?
cat "$work/apt.log"
[ "$status" != 0 ] || fail "apt-get installed a truncated package"
grep -qF "$cut" <<<"$(grep '^E: ' "$work/apt.log")" || fail "apt-get did not name the truncated package"
! dpkg-query -W tobrin >/dev/null 2>&1 || fail "the truncated package left tobrin in dpkg's list"
echo "PASS truncated package refused"

echo "== the .deb: install, play from an empty folder, purge"
installing=yes
apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
files=$(dpkg-query -L tobrin)
game=/usr/games/tobrin
grep -qx "$game" <<<"$files" || fail "the package has no $game"
for path in /usr/share/tobrin/data/obj-list/demolist.txt /usr/share/applications/tobrin.desktop \
  /usr/share/icons/hicolor/256x256/apps/tobrin.png; do
  [ -f "$path" ] || fail "not installed: $path"
done
# Checked in the package: a slim machine's dpkg may be told to skip documentation.
contents=$(dpkg-deb -c "$deb")
for path in /usr/share/doc/tobrin/copyright /usr/share/doc/tobrin/changelog.gz \
  /usr/share/man/man6/tobrin.6.gz; do
  grep -q " \.$path\$" <<<"$contents" || fail "not in the package: $path"
done
mkdir "$work/empty"
play "$game" "$work/empty"
apt_get purge tobrin >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge"; }
installing=no
! dpkg-query -W tobrin >/dev/null 2>&1 || fail "tobrin is still in dpkg's list after the purge"
# A folder of the package's stays only while another package has it too.
left=()
while IFS= read -r path; do
  [ "$path" != /. ] || continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <<<"$files"
[ ${#left[@]} = 0 ] || fail "left after the purge: ${left[*]}"
echo "PASS installed, played and purged; nothing left of its $(wc -l <<<"$files") paths"

echo "== the tarball, unpacked in a folder with a space in its name"
unpacked="$work/unpacked here"
mkdir "$unpacked"
tar -xzf "$dist/tobrin-$version-linux-x86_64.tar.gz" -C "$unpacked"
top="$unpacked/tobrin-$version-linux-x86_64"
[ "$(ls -A "$unpacked")" = "tobrin-$version-linux-x86_64" ] || fail "the tarball has no one folder"
for rel in bin/tobrin share/tobrin/data/obj-list/demolist.txt README.md LICENSE; do
  [ -f "$top/$rel" ] || fail "not in the tarball: $rel"
done
play "$top/bin/tobrin" "$top"

echo "== the zip, its tobrin.exe under Wine"
unzip -q "$dist/tobrin-$version-windows-x86_64.zip" -d "$work/zip"
folder="$work/zip/tobrin-$version"
[ "$(ls -A "$work/zip")" = "tobrin-$version" ] || fail "the zip has no one folder"
how_to="$folder/HOW-TO-RUN.txt"
[ "$(head -c 3 "$how_to" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "no byte-order mark"
[ "$(grep -c $'\r$' "$how_to")" = "$(wc -l <"$how_to")" ] || fail "a line without CR LF"
for text in tobrin.exe Alt+F4 "The game's data was not found" 타이틀 "Esc"; do
  grep -qF "$text" "$how_to" || fail "the how-to text does not say $text"
done
source scripts/wine-prefix.sh
# Wine now and then faults as it starts a program on a loaded machine: once more first.
play_wine() {
  play "$@" --wine "$WINEPREFIX" || { echo "(once more)"; play "$@" --wine "$WINEPREFIX"; }
}
play_wine "$folder/tobrin.exe" "$folder" start_and_quit
# Without its data folder, the game's box names only the folders a Windows game looks in.
mkdir "$work/alone"
cp "$folder/tobrin.exe" "$work/alone/"
play_wine "$work/alone/tobrin.exe" "$work/alone" data_not_found
echo "test-packages.sh: every package installed and played"
