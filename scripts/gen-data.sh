#!/usr/bin/env bash
# Regenerates data/ from the generator in tools/, then checks the result.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/datagen"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_TESTS=OFF -DTOBRIN_BENCH=OFF >/dev/null
cmake --build "$build" --target tobrin_datagen tobrin_datacheck -j"$(nproc)"
rm -rf "$root/data"
"$build/tools/tobrin_datagen" "$root/data"
"$build/tools/tobrin_datacheck" "$root/data"
