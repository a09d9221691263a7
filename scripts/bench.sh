#!/usr/bin/env bash
# Builds and runs the benchmarks on all cores and on two (taskset -c 0,1), then prints
# one table. Raw outputs go to bench/results/. The figures decide nothing.
# The play frames are also profiled with perf, to say where a frame's time goes.
# Usage: scripts/bench.sh [--quick]   (--quick: fewer frames and runs, for a smoke run)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/deps.sh bench

frames=600
warmup=120
runs=10
min_time=0.3
profile_frames=1500
title_s=4
play_s=6
if [ "${1:-}" = "--quick" ]; then
  frames=60; warmup=10; runs=2; min_time=0.02; profile_frames=100; title_s=2; play_s=2
fi

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOBRIN_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tobrin scaling_bench frame_bench bare_window \
  first_frame_probe startup_bench model_memory_bench >/dev/null

source scripts/xvfb.sh
out=bench/results
mkdir -p "$out"

two_cores="0,1"
for set in all two; do
  pin=()
  [ "$set" = two ] && pin=(taskset -c "$two_cores")
  echo "== benchmarks on $set cores" >&2
  "${pin[@]}" "$build/bench/scaling_bench" --benchmark_min_time="$min_time" \
    --benchmark_out="$out/scaling-$set.json" --benchmark_out_format=json \
    >"$out/scaling-$set.txt" 2>&1 || echo "scaling_bench failed: $out/scaling-$set.txt" >&2
  "${pin[@]}" "$build/bench/frame_bench" --frames="$frames" --warmup="$warmup" \
    >"$out/frame-$set.txt" 2>"$out/frame-$set.log" || echo "frame_bench failed: $out/frame-$set.log" >&2
  "${pin[@]}" "$build/bench/startup_bench" --runs="$runs" \
    >"$out/startup-$set.txt" 2>"$out/startup-$set.log" || echo "startup_bench failed: $out/startup-$set.log" >&2
  "${pin[@]}" python3 bench/real_rate.py "$build/tobrin" "$build/bench/first_frame_probe.so" . \
    "$title_s" "$play_s" >"$out/rate-$set.txt" 2>"$out/rate-$set.log" ||
    echo "real_rate failed: $out/rate-$set.log" >&2
  "${pin[@]}" "$build/bench/model_memory_bench" \
    >"$out/memory-$set.txt" 2>"$out/memory-$set.log" || echo "model_memory_bench failed: $out/memory-$set.log" >&2
  # Shares of the play frames' samples by thread kind and by code: comm, DSO and percentage.
  rm -f "$out/perf-$set.data" "$out/perf-$set.data.old"
  if "${pin[@]}" perf record -q -F 1000 -o "$out/perf-$set.data" \
      "$build/bench/frame_bench" --profile-frames="$profile_frames" --warmup="$warmup" \
      >/dev/null 2>"$out/perf-$set.log"; then
    perf report -i "$out/perf-$set.data" --no-children --sort comm,dso -g none --stdio \
      --field-separator='|' 2>>"$out/perf-$set.log" | grep -v '^#' >"$out/profile-$set.txt" || true
  else
    echo "perf record failed: $out/perf-$set.log" >&2
  fi
done

python3 - "$out" <<'EOF'
import json, sys

out = sys.argv[1]
sets = ["all", "two"]

def keyvalues(path):
    kv = {}
    try:
        for line in open(path, encoding="utf-8", errors="replace"):
            parts = line.rstrip("\n").split(" ", 1)
            if len(parts) == 2:
                kv[parts[0]] = parts[1]
    except OSError:
        pass
    return kv

def fit(points):
    """Least squares time = fixed + n x per_item; returns (per_item, fixed) in ns."""
    if len(points) < 2:
        return None, None
    n = len(points)
    sx = sum(p[0] for p in points); sy = sum(p[1] for p in points)
    sxx = sum(p[0] * p[0] for p in points); sxy = sum(p[0] * p[1] for p in points)
    d = n * sxx - sx * sx
    if d == 0:
        return None, None
    slope = (n * sxy - sx * sy) / d
    return slope, (sy - slope * sx) / n

def families(path):
    fam = {}
    try:
        data = json.load(open(path))
    except (OSError, ValueError):
        return fam
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration":
            continue
        name, _, count = b["name"].rpartition("/")
        fam.setdefault(name, []).append((int(count), b["real_time"] * scale[b["time_unit"]]))
    return fam

def num(kv, key):
    try:
        return float(kv[key])
    except (KeyError, ValueError):
        return None

rows = []  # (label, {set: text}, goal)
frame = {s: keyvalues(f"{out}/frame-{s}.txt") for s in sets}
rate = {s: keyvalues(f"{out}/rate-{s}.txt") for s in sets}

def profile(path):
    """Percent of samples by (thread kind, code kind)."""
    shares = {}
    try:
        lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    except OSError:
        return shares
    for line in lines:
        parts = [p.strip() for p in line.split("|")]
        if len(parts) < 3 or not parts[0].endswith("%"):
            continue
        pct, comm, dso = float(parts[0].rstrip("%")), parts[1], parts[2]
        thread = "raster" if comm.startswith("llvmpipe") else "main"
        if dso.startswith("[JIT]"):
            code = "jit"
        elif "swrast_dri" in dso or "gallium" in dso:
            code = "driver"
        elif dso.startswith("[kernel"):
            code = "kernel"
        elif dso == "frame_bench":
            code = "game"
        else:
            code = "other"
        for key in ((thread, None), (None, code), (thread, code)):
            shares[key] = shares.get(key, 0.0) + pct
    return shares
prof = {s: profile(f"{out}/profile-{s}.txt") for s in sets}
start = {s: keyvalues(f"{out}/startup-{s}.txt") for s in sets}
scal = {s: families(f"{out}/scaling-{s}.json") for s in sets}

def row(label, fn, goal=""):
    rows.append((label, {s: fn(s) for s in sets}, goal))

def fmt(v, pattern="{:.3f}"):
    return "-" if v is None else pattern.format(v)

row("renderer", lambda s: frame[s].get("renderer", "-"))
row("llvmpipe threads in use", lambda s: frame[s].get("llvmpipe_threads", "-"))
def ms(s, key):
    return fmt(num(frame[s], key + "_median_ms")) + " / " + fmt(num(frame[s], key + "_p99_ms"))
for scene, label in [("title_before", "title frame, before (uploading texture lists)"),
                     ("title", "title frame"),
                     ("play_before", "play frame, before (uploading texture lists)"),
                     ("play", "play frame"),
                     ("limit_a", "limit A: clear + swap"),
                     ("limit_b", "limit B: play frame replayed, uploading lists"),
                     ("limit_b_prime", "limit B': play frame replayed, the game's lists")]:
    row(label + ", median / p99 ms", lambda s, sc=scene: ms(s, sc))

def ratio(s, num_key, den):
    p, d = num(frame[s], num_key + "_median_ms"), num(frame[s], den + "_median_ms")
    return None if p is None or not d else p / d
row("main-thread CPU: play / B / B', ms",
    lambda s: " / ".join(fmt(num(frame[s], k + "_cpu_median_ms"), "{:.2f}")
                         for k in ("play", "limit_b", "limit_b_prime")))
row("play before / play (median)", lambda s: fmt(ratio(s, "play_before", "play"), "{:.2f}"))
row("play / limit A (median)", lambda s: fmt(ratio(s, "play", "limit_a"), "{:.2f}"))
row("play / limit B (median)", lambda s: fmt(ratio(s, "play", "limit_b"), "{:.2f}"), "<= 1.2")
row("play / limit B' (median)", lambda s: fmt(ratio(s, "play", "limit_b_prime"), "{:.2f}"),
    "<= 1.1")
row("real program: title / play, frames per second",
    lambda s: rate[s].get("real_title_fps", "-") + " / " + rate[s].get("real_play_fps", "-"))

def share(s, thread, code):
    v = prof[s].get((thread, code))
    return fmt(v, "{:.1f}")
row("play profile: main thread / llvmpipe threads, % of samples",
    lambda s: share(s, "main", None) + " / " + share(s, "raster", None))
row("  llvmpipe's generated code (shading, fill), %", lambda s: share(s, None, "jit"))
row("  Mesa driver (vertices, set-up, binning), %", lambda s: share(s, None, "driver"))
row("  kernel (thread hand-offs, swaps), %", lambda s: share(s, None, "kernel"))
row("  the game's own code, %", lambda s: share(s, None, "game"))
row("  other libraries, %", lambda s: share(s, None, "other"))

def per_item(s, family):
    slope, _ = fit(scal[s].get(family, []))
    return slope
row("out-of-view EnemyTank, ns each (1..1000)", lambda s: fmt(per_item(s, "OutOfViewFrame<EnemyTank>"), "{:.1f}"), "<= 1000")
row("out-of-view Turret, ns each (1..1000)", lambda s: fmt(per_item(s, "OutOfViewFrame<Turret>"), "{:.1f}"), "<= 1000")

def inframe_enemy(s):
    pts = [(n, num(frame[s], f"inframe_enemies_{n}_cpu_delta_ms")) for n in (1, 10, 100, 1000)]
    pts = [(n, v * 1e6) for n, v in pts if v is not None]
    slope, _ = fit(pts)
    return slope
row("  same, inside play frames (main-thread CPU), ns each", lambda s: fmt(inframe_enemy(s), "{:.1f}"), "<= 1000")

def shells_share(s):
    slope, fixed = fit(scal[s].get("ShellListUpdateSpent", []))
    play = num(frame[s], "play_median_ms")
    if slope is None or not play:
        return None
    return 100.0 * (slope * 10000) / (play * 1e6)
row("spent shells, ns each (0..10000)", lambda s: fmt(per_item(s, "ShellListUpdateSpent"), "{:.2f}"))
row("10000 spent shells, % of play frame", lambda s: fmt(shells_share(s), "{:.2f}"), "<= 2 %")

def inframe_shells(s):
    d, play = num(frame[s], "inframe_spent_shells_10000_cpu_delta_ms"), num(frame[s], "play_median_ms")
    return None if d is None or not play else 100.0 * d / play
row("  same, inside play frames (main-thread CPU), %", lambda s: fmt(inframe_shells(s), "{:.2f}"), "<= 2 %")

for fam, label in [("ShellHitsGround/spread", "ShellHitsGround, terrain-like, ns per face"),
                   ("ShellHitsGround/near", "ShellHitsGround, every face near, ns per face"),
                   ("FindBlockingFace/spread", "FindBlockingFace, terrain-like, ns per face"),
                   ("FindBlockingFace/near", "FindBlockingFace, every face near, ns per face")]:
    row(label + " (10..1000)", lambda s, f=fam: fmt(per_item(s, f), "{:.2f}"))

# Shells in flight and driving tanks over the play ground on 1, 4 and 16 tiles: the
# frame's game-side cost per shell and per tank, and how it grows with the faces.
def each(s, kind, tiles, n):
    t = dict(scal[s].get(f"{kind}/{tiles}", [])).get(n)
    return None if t is None else t / n
def growth(s, kind, n):
    a, b = each(s, kind, 1, n), each(s, kind, 16, n)
    return None if a is None or b is None or not a else b / a
for kind, counts, label in [("ShellsInFlight", (10, 100, 1000), "shells in flight"),
                            ("TanksDriving", (1, 10, 100), "tanks driving")]:
    top = counts[-1]
    row(f"{label}, ns each a frame, {top} over 1x / 4x / 16x faces",
        lambda s, k=kind, n=top: " / ".join(fmt(each(s, k, t, n), "{:.0f}") for t in (1, 4, 16)))
    row(f"  16x / 1x faces, at {' / '.join(map(str, counts))}",
        lambda s, k=kind, c=counts: " / ".join(fmt(growth(s, k, n), "{:.2f}") for n in c), "<= 1.3")
def thousand(s):
    t = dict(scal[s].get("ShellsInFlight/1", [])).get(1000)
    return None if t is None else t / 1e6
row("1000 shells in flight, game side, ms a frame", lambda s: fmt(thousand(s), "{:.2f}"), "<= 2")
row("  same, inside play frames (main-thread CPU, drawing included), ms",
    lambda s: fmt(num(frame[s], "inframe_flying_shells_1000_cpu_delta_ms"), "{:.2f}"))

def counter(s, name, key):
    try:
        data = json.load(open(f"{out}/scaling-{s}.json"))
    except (OSError, ValueError):
        return None
    for b in data.get("benchmarks", []):
        if b.get("name") == name and key in b:
            return b[key]
    return None
row("ground index / the faces' own bytes, 1x / 16x faces",
    lambda s: " / ".join(fmt(counter(s, f"GroundIndexBuild/{t}", "index_per_face_bytes"), "{:.2f}")
                         for t in (1, 16)), "<= 2")
row("  building it, ms, 1x / 16x faces",
    lambda s: " / ".join(fmt(counter(s, f"GroundIndexBuild/{t}", "real_time"), "{:.2f}")
                         for t in (1, 16)))

row("start-up to first title frame, ms", lambda s: fmt(num(start[s], "startup_game_median_ms"), "{:.1f}"))
row("limit C: bare_window, ms", lambda s: fmt(num(start[s], "startup_bare_median_ms"), "{:.1f}"))
row("start-up / limit C", lambda s: fmt(num(start[s], "startup_ratio"), "{:.2f}"), "<= 2")
row("limit C drawing the game's GL state once, ms", lambda s: fmt(num(start[s], "startup_bare_drawn_median_ms"), "{:.1f}"))
row("peak RSS game / limit C, MiB",
    lambda s: fmt(None if num(start[s], "peak_rss_game_kb") is None else num(start[s], "peak_rss_game_kb") / 1024, "{:.1f}")
    + " / " + fmt(None if num(start[s], "peak_rss_bare_kb") is None else num(start[s], "peak_rss_bare_kb") / 1024, "{:.1f}"))
def budget(s):
    g, b = num(start[s], "peak_rss_game_kb"), num(start[s], "rss_budget_kb")
    return None if g is None or b is None else f"{g / 1024:.1f} vs {b / 1024:.1f}"
row("peak RSS vs limit C + 2 x data/, MiB", lambda s: budget(s) or "-", "game <= budget")
def drawn(s):
    g, d = num(start[s], "peak_rss_game_kb"), num(start[s], "peak_rss_bare_drawn_kb")
    return None if g is None or d is None else f"{d / 1024:.1f} (game - this: {(g - d) / 1024:.1f})"
row("peak RSS of limit C drawing the game's GL state, MiB", lambda s: drawn(s) or "-")
row("size of data/, MiB", lambda s: fmt(None if num(start[s], "data_bytes") is None else num(start[s], "data_bytes") / 1048576, "{:.2f}"))

mem = {s: keyvalues(f"{out}/memory-{s}.txt") for s in sets}
row("large hull file (one face), MiB", lambda s: mem[s].get("model_memory_hull_file_mib", "-"))
for n in (1, 10, 40):
    row(f"play list of {n} on that hull: RSS MiB / load ms",
        lambda s, n=n: mem[s].get(f"model_memory_{n}_play_rss_mib", "-") + " / "
        + mem[s].get(f"model_memory_{n}_play_load_ms", "-"))
def per_tank(s):
    a, b = num(mem[s], "model_memory_1_play_rss_mib"), num(mem[s], "model_memory_40_play_rss_mib")
    return None if a is None or b is None else (b - a) / 39
row("  RSS per further tank, MiB", lambda s: fmt(per_tank(s), "{:.2f}"), "<< one hull copy")

labels = {"all": "all cores", "two": "taskset -c 0,1"}
w0 = max(len(r[0]) for r in rows)
w = {s: max([len(labels[s])] + [len(r[1][s]) for r in rows]) for s in sets}
print(f"{'':{w0}}  " + "  ".join(f"{labels[s]:>{w[s]}}" for s in sets) + "  goal")
for label, vals, goal in rows:
    print(f"{label:{w0}}  " + "  ".join(f"{vals[s]:>{w[s]}}" for s in sets) + f"  {goal}")
boxes = {s: frame[s].get("message_boxes", "-") for s in sets}
print(f"\n(game frame time {frame['all'].get('game_frame_ms', '-')} ms of game time per frame; "
      f"message boxes during the frame benchmark: {boxes['all']} / {boxes['two']}; raw figures in {out}/)")
EOF

echo
bash scripts/bench-windows.sh "${1:-}"
