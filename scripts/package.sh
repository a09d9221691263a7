#!/usr/bin/env bash
# Makes the packages a player installs, into DIST_DIR (default dist/):
#   tobrin_VERSION_amd64.deb                the Debian package, held to lintian
#   tobrin-VERSION-linux-x86_64.tar.gz      a folder that plays where it is unpacked
#   tobrin-VERSION-windows-x86_64.zip       the Windows game in its folder tobrin-VERSION/
# Builds in BUILD_DIR (default build/package), apart from every other build.
# Usage: scripts/package.sh [DIST_DIR [BUILD_DIR]]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh package
dist=$(realpath -m "${1:-dist}")
build=$(realpath -m "${2:-build/package}")
mkdir -p "$dist"

# The game and its icons only (CPack would otherwise build the tools too), hardened with
# the flags Debian builds its own packages with.
linux="$build/linux"
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
configure() {
  CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    LDFLAGS=$(flags LDFLAGS) cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_TESTS=OFF -DTOBRIN_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DTOBRIN_INSTALL_BINDIR="$1" >/dev/null
}
configure games
cmake --build "$linux" -j"$(nproc)" --target tobrin tobrin_icons
version=$(cat "$linux/version")
deb="$dist/tobrin_${version}_amd64.deb"
tarball="$dist/tobrin-$version-linux-x86_64.tar.gz"

# Debian keeps a game in /usr/games, a tarball in bin/: one build, installed twice.
(cd "$linux" && cpack -G DEB -B "$build/cpack" >/dev/null)
mv "$build/cpack/$(basename "$deb")" "$deb"
configure bin
(cd "$linux" && cpack -G TGZ -B "$build/cpack" >/dev/null)
mv "$build/cpack/$(basename "$tarball")" "$tarball"

bash scripts/build-windows.sh --game-only "$build/windows" "$dist" >/dev/null

echo "== lintian $(basename "$deb")"
# Errors fail the packing; warnings and notes are shown.
status=0
lintian --fail-on error "$deb" >"$build/lintian.txt" 2>&1 || status=$?
grep -v '^running with root privileges' "$build/lintian.txt" || true
[ "$status" = 0 ] || { echo "package.sh: lintian found errors in $deb" >&2; exit 1; }
printf '%s\n' "$deb" "$tarball" "$dist/tobrin-$version-windows-x86_64.zip"
