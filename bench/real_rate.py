"""The frame rate of the real program: the game on a private Xvfb, with first_frame_probe
preloaded in its rate mode (every swap's time to a file), a few seconds on the title screen,
Enter, a few seconds of play standing still. Prints "key value" lines for scripts/bench.sh.

Usage: real_rate.py GAME PROBE SOURCE_DIR [TITLE_SECONDS PLAY_SECONDS]   (data/ is copied)"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

SETTLE_S = 1.0  # start-up and the change of mode are left out


def rate(stamps, start_ns, end_ns):
    inside = [t for t in stamps if start_ns <= t <= end_ns]
    if len(inside) < 2:
        return None
    return (len(inside) - 1) * 1e9 / (inside[-1] - inside[0])


def main():
    game, probe, source = (os.path.abspath(a) for a in sys.argv[1:4])
    if not os.path.exists(probe):
        sys.exit("real_rate: no probe at %s" % probe)
    title_s = float(sys.argv[4]) if len(sys.argv) > 4 else 4.0
    play_s = float(sys.argv[5]) if len(sys.argv) > 5 else 6.0
    swaps = tempfile.NamedTemporaryFile(prefix="tobrin-swaps-", delete=False).name
    x = harness.XServer()
    work = harness.WorkDir(source)
    try:
        env = {"LD_PRELOAD": probe, "TOBRIN_PROBE_SWAPS": swaps, "SDL_AUDIODRIVER": "dummy"}
        g = harness.Game(game, work, x, env)
        try:
            g.find_window()
            shown = time.monotonic_ns()
            time.sleep(title_s)
            g.key("Return")
            entered = time.monotonic_ns()
            time.sleep(play_s)
            ended = time.monotonic_ns()
        finally:
            g.close()
    finally:
        work.close()
        x.close()
    with open(swaps) as f:
        stamps = [int(line) for line in f if line.strip().isdigit()]
    os.remove(swaps)
    if not stamps:
        sys.exit("real_rate: no swap was recorded (is %s the rate probe?)" % probe)
    settle = int(SETTLE_S * 1e9)
    for name, start, end in (("title", shown + settle, entered),
                             ("play", entered + settle, ended)):
        fps = rate(stamps, start, end)
        print("real_%s_fps %s" % (name, "-" if fps is None else "%.1f" % fps))


if __name__ == "__main__":
    main()
