#!/usr/bin/env bash
# The Windows build under Wine beside the Linux build on one Xvfb screen, in one run:
# frame rate on the title screen (and their ratio) and start-up to the first frame.
# Raw output goes to bench/results/windows.txt. The figures decide nothing.
# Usage: scripts/bench-windows.sh [--quick]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh test
rounds=3
seconds=8
if [ "${1:-}" = "--quick" ]; then rounds=1; seconds=5; fi

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobrin swap_rate_probe >/dev/null
bash scripts/build-windows.sh build/windows >/dev/null

source scripts/wine-prefix.sh
trap tobrin_wine_cleanup EXIT
tobrin_wine_display
# The server stays up between runs, as it does on a desktop where Wine is in use.
wineserver -p

out=bench/results
mkdir -p "$out"
python3 bench/windows_bench.py --linux "$build/tobrin" --probe "$build/bench/swap_rate_probe.so" \
  --windows build/windows/tobrin.exe --data data --rounds "$rounds" --seconds "$seconds" \
  >"$out/windows.txt"

python3 - "$out/windows.txt" <<'PY'
import sys
kv = dict(line.split(" ", 1) for line in open(sys.argv[1]).read().splitlines() if " " in line)
def get(key, fmt="{:.1f}"):
    return fmt.format(float(kv[key])) if key in kv else "-"
rows = [
    ("title screen, frames per second: Linux build", get("linux_fps_median")),
    ("  Windows build under Wine", get("windows_fps_median")),
    ("  Windows / Linux", get("fps_ratio", "{:.2f}")),
    ("start-up to first frame, ms: Linux build", get("linux_startup_median")),
    ("  Windows build under Wine (server running)", get("windows_startup_median")),
    ("  Windows / Linux", get("startup_ratio", "{:.2f}")),
]
w = max(len(r[0]) for r in rows)
print("Windows build beside Linux, one Xvfb screen, all cores (medians)")
for label, value in rows:
    print(f"{label:{w}}  {value:>8}")
PY
