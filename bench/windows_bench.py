#!/usr/bin/env python3
"""The Windows build under Wine beside the Linux build, on one X screen, taking
turns: frames per second on the title screen, and start-up time from starting the
program to its first swapped frame. Wine's fps trace counts the Windows build's
frames; swap_rate_probe.so, preloaded, counts the Linux build's the same way.
Prints "key value" lines; scripts/bench-windows.sh turns them into its table.

    windows_bench.py --linux BIN --probe SO --windows EXE --data DIR [--rounds N] [--seconds S]
"""

import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import threading
import time

LINE = re.compile(rb"@ approx ([\d.]+)fps, total ([\d.]+)fps")


def run_once(command, env, cwd, seconds):
    """(ms to the first swap, steady frames per second) of one run."""
    started = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)
    seen = []

    def read():
        for line in proc.stderr:
            m = LINE.search(line)
            if m:
                seen.append((time.monotonic(), float(m.group(1))))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    time.sleep(seconds)
    os.killpg(proc.pid, signal.SIGKILL)
    proc.wait()
    reader.join(5)
    if not seen:
        return None, None
    startup_ms = (seen[0][0] - started) * 1000.0
    # The first line is the first swap itself; the next still holds the start.
    steady = [fps for _, fps in seen[2:]]
    return startup_ms, (statistics.mean(steady) if steady else None)


def main(argv):
    p = argparse.ArgumentParser()
    p.add_argument("--linux", required=True)
    p.add_argument("--probe", required=True)
    p.add_argument("--windows", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--seconds", type=float, default=8.0)
    opts = p.parse_args(argv)
    base = dict(os.environ)
    builds = {
        "linux": ([os.path.abspath(opts.linux)],
                  dict(base, LD_PRELOAD=os.path.abspath(opts.probe))),
        "windows": (["wine", os.path.abspath(opts.windows)], dict(base, WINEDEBUG="-all,+fps")),
    }
    results = {name: {"startup": [], "fps": []} for name in builds}
    for _ in range(opts.rounds):
        for name, (command, env) in builds.items():
            startup_ms, fps = run_once(command, env, opts.data, opts.seconds)
            if startup_ms is not None:
                results[name]["startup"].append(startup_ms)
            if fps is not None:
                results[name]["fps"].append(fps)
    for name, r in results.items():
        for key, values in r.items():
            print("%s_%s_runs %s" % (name, key, ",".join("%.1f" % v for v in values)))
            if values:
                print("%s_%s_median %.1f" % (name, key, statistics.median(values)))
    lf, wf = results["linux"]["fps"], results["windows"]["fps"]
    if lf and wf:
        print("fps_ratio %.3f" % (statistics.median(wf) / statistics.median(lf)))
    ls, ws = results["linux"]["startup"], results["windows"]["startup"]
    if ls and ws:
        print("startup_ratio %.3f" % (statistics.median(ws) / statistics.median(ls)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
