#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need.
# Usage: scripts/deps.sh [play|test|windows|package|bench]
#   (default: test, a superset of play, windows and package; bench adds the profiler)
set -euo pipefail

want=${1:-test}

play_pkgs=(
  build-essential cmake pkg-config
  libsdl2-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-liberation2
  xfonts-base  # SDL's message boxes need a core X font
)
# The Windows build: the cross compiler and the zip.
windows_pkgs=(
  cmake g++-mingw-w64-x86-64-posix googletest zip
)
# The packages (scripts/package.sh): CPack's DEB generator works out the dependencies
# with dpkg-shlibdeps, and lintian judges the result.
package_pkgs=(
  "${play_pkgs[@]}"
  "${windows_pkgs[@]}"
  dpkg-dev lintian
)
test_pkgs=(
  "${package_pkgs[@]}"
  unzip
  wine wine64 fonts-nanum  # the Windows build's tests; a font with Hangul for its boxes
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick
  libx11-6  # the end-to-end harness reads screenshots through it
  python3 fontconfig
)

bench_pkgs=("${test_pkgs[@]}" linux-perf)

case "$want" in
  play) pkgs=("${play_pkgs[@]}") ;;
  windows) pkgs=("${windows_pkgs[@]}") ;;
  package) pkgs=("${package_pkgs[@]}") ;;
  bench) pkgs=("${bench_pkgs[@]}") ;;
  *) pkgs=("${test_pkgs[@]}") ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Please run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# One command for everything: installing SDL and Xvfb also moves Mesa forward a little.
apt-get install -y -qq --no-install-recommends "${missing[@]}"
