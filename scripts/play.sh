#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on its bundled data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" play
cmake -S "$root" -B "$root/build/play" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_TESTS=OFF -DTOBRIN_BENCH=OFF >/dev/null
cmake --build "$root/build/play" --target tobrin -j"$(nproc)"
cd "$root/data"
exec "$root/build/play/tobrin"
