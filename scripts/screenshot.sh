#!/usr/bin/env bash
# Builds the game and saves a picture of play as docs/screenshot.png (the README's).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" test
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" --target tobrin -j"$(nproc)"
python3 "$root/tests/e2e/game_test.py" --game "$root/build/release/tobrin" --source "$root" \
  --screenshot "$root/docs/screenshot.png"
echo "wrote docs/screenshot.png"
