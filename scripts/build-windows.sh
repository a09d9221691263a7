#!/usr/bin/env bash
# Builds the Windows game with mingw-w64 and packs dist/tobrin-windows-x86_64.zip:
# tobrin.exe, data/ and a short text on how to run it.
# Usage: scripts/build-windows.sh [BUILD_DIR]   (default: build/windows; tests built too)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh windows
build=${1:-build/windows}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTOBRIN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
x86_64-w64-mingw32-strip "$build/tobrin.exe"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/tobrin"  # the zip holds what is in here
cp "$build/tobrin.exe" "$stage/tobrin/"
cp -r data "$stage/tobrin/data"
cat > "$stage/tobrin/HOW-TO-RUN.txt" <<'TEXT'
Tobrin - a small 3D tank game for 64-bit Windows

Unpack the whole folder anywhere and start tobrin.exe in it: the game reads its
models, pictures and sounds from the data folder beside it. Nothing needs to be
installed; the game uses only what Windows has (OpenGL, DirectSound).

Keys: arrows or W/A/D/X drive, Q/E or Home/Page Up turn the turret, Space fires,
Esc goes back to the title. On the title, the arrows choose, Enter takes, Esc quits.
TEXT
# The text is for Notepad as well: CR LF line ends.
sed -i 's/$/\r/' "$stage/tobrin/HOW-TO-RUN.txt"
mkdir -p dist
rm -f dist/tobrin-windows-x86_64.zip
(cd "$stage/tobrin" && zip -qr "$root/dist/tobrin-windows-x86_64.zip" .)
echo "dist/tobrin-windows-x86_64.zip"
