#!/usr/bin/env bash
# Builds the Windows game with mingw-w64 and packs DIST_DIR/tobrin-VERSION-windows-x86_64.zip:
# one folder tobrin-VERSION/ holding tobrin.exe, data/ and a text on how to run it.
# Usage: scripts/build-windows.sh [--game-only] [BUILD_DIR [DIST_DIR]]
#   (default: build/windows, with the tests built too; dist)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tests=ON
if [ "${1:-}" = --game-only ]; then
  tests=OFF
  shift
fi
build=${1:-build/windows}
dist=$(realpath -m "${2:-dist}")
bash scripts/deps.sh windows

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DTOBRIN_BENCH=OFF \
  -DTOBRIN_TESTS="$tests" >/dev/null
if [ "$tests" = ON ]; then
  cmake --build "$build" -j"$(nproc)"
else
  cmake --build "$build" -j"$(nproc)" --target tobrin
fi
x86_64-w64-mingw32-strip "$build/tobrin.exe"
version=$(cat "$build/version")
folder=tobrin-$version
zip_name=tobrin-$version-windows-x86_64.zip

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$folder"
cp "$build/tobrin.exe" "$stage/$folder/"
cp -r data "$stage/$folder/data"
how_to="$stage/$folder/HOW-TO-RUN.txt"
# Notepad shows the Hangul only in a file that says it is UTF-8 (a byte-order mark), and
# older ones break lines only at CR LF.
printf '\xef\xbb\xbf' > "$how_to"
sed 's/$/\r/' >> "$how_to" <<TEXT
Tobrin의 모험 $version — 64비트 Windows용 작은 3D 탱크 게임
Tobrin $version - a small 3D tank game for 64-bit Windows

[한국어]

시작하기
  zip 파일을 원하는 곳에 통째로 풀면 $folder 폴더가 생깁니다. 그 폴더 안의
  tobrin.exe를 실행하세요. 게임은 바로 옆의 data 폴더에서 모델, 그림, 소리를
  읽습니다. 따로 설치할 것은 없습니다 (Windows의 OpenGL과 DirectSound만 씁니다).

창 닫기
  게임 창에는 제목 표시줄도 닫기 단추도 없습니다. 타이틀 화면에서 Esc를
  누르거나, 언제든 Alt+F4를 누르면 창이 닫힙니다.

키
  게임 중:  위/아래 화살표 또는 W/X 앞뒤로 달리기, 왼쪽/오른쪽 화살표 또는 A/D
            차체 돌리기, Home/Page Up 또는 Q/E 포탑 돌리기, Space 발사,
            Esc 타이틀 화면으로
  타이틀 화면:  화살표로 항목 고르기, Enter 선택, Esc 끝내기

"The game's data was not found" 메시지가 뜨면
  tobrin.exe 옆에 data 폴더가 없다는 뜻입니다. zip 파일 안에서 바로 실행하지
  말고, zip 파일을 통째로 다시 푼 다음 $folder 폴더 안의 tobrin.exe를
  실행하세요. tobrin.exe와 data 폴더는 늘 같은 폴더에 두세요.

[English]

Starting
  Unpack the whole zip file anywhere: it makes the folder $folder. Start
  tobrin.exe in that folder. The game reads its models, pictures and sounds from
  the data folder beside it. Nothing needs to be installed; the game uses only
  what Windows has (OpenGL, DirectSound).

Closing the window
  The game's window has no title bar and no close button. Press Esc on the title
  screen, or Alt+F4 at any time, to close it.

Keys
  In play:  Up/Down arrows or W/X drive forward and back, Left/Right arrows or
            A/D turn the tank, Home/Page Up or Q/E turn the turret, Space fires,
            Esc goes back to the title screen
  On the title screen:  the arrows choose an item, Enter takes it, Esc quits

If a message box says "The game's data was not found"
  There is no data folder beside tobrin.exe. Do not start the game from inside
  the zip file: unpack the whole zip again and start tobrin.exe in the $folder
  folder. Keep tobrin.exe and the data folder together in one folder.
TEXT
mkdir -p "$dist"
# Packed beside and then moved, so that no one ever sees half a zip.
(cd "$stage" && zip -qr "$stage/$zip_name" "$folder")
mv "$stage/$zip_name" "$dist/$zip_name"
echo "$dist/$zip_name"
