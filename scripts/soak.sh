#!/usr/bin/env bash
# The long soak: an hour of game time (16 ms frames of a controlled clock) played by the
# seeded script of the soak test, on an optimised build, with its figures printed at the end.
# Usage: scripts/soak.sh [MINUTES=60]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
minutes="${1:-60}"
build="$root/build/soak"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_BENCH=OFF >/dev/null
cmake --build "$build" --target reliability_soak_test -j"$(nproc)"
source scripts/xvfb.sh
start=$(date +%s)
TOBRIN_SOAK_MINUTES="$minutes" "$build/tests/reliability_soak_test" --gtest_color=no
echo "soak: ${minutes} minutes of game time took $(( $(date +%s) - start )) s"
