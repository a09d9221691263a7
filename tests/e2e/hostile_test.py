#!/usr/bin/env python3
"""The real game in a hostile environment: no display, a screen without GL,
pipes, devices and huge files in place of data files, the wrong folder, an
installed copy, boxes with the game killed under them, no sound card. Every
case runs in its own temporary folder and X server and says what must appear
on standard error (line by line), which boxes, the exit code, and how long and
how much memory the game may take.

    hostile_test.py --game BIN --source REPO [--build-dir DIR] CASE...
"""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean

from harness import Game, WorkDir, XServer, check, run, wait_until
import screen
from game_test import format_object_list, object_list

SPARSE_BYTES = 2 << 30
# The game alone is about 100 MiB here (under the sanitizers up to 400); a reader
# that slurps a device or a huge file goes far past this.
PEAK_MIB = 768
QUIET_AUDIO = {"SDL_AUDIODRIVER": "dummy"}  # sounds are loaded, nothing is printed
DATA_MISSING = "The game's data was not found. Looked in: "


def fifo(path):
    os.remove(path)
    os.mkfifo(path)


def device(target):
    def make(path):
        os.remove(path)
        os.symlink(target, path)
    return make


def sparse(path):
    with open(path, "wb") as f:
        f.truncate(SPARSE_BYTES)


def huge_bitmap(path):
    """A well-formed 24-bit BMP header for a 16384 x 16384 picture: 768 MiB of
    (sparse) pixels that a reader would have to hold."""
    side = 16384
    pixels = side * side * 3
    header = (b"BM" + (54 + pixels).to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
              + (40).to_bytes(4, "little") + side.to_bytes(4, "little") + side.to_bytes(4, "little")
              + (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4)
              + pixels.to_bytes(4, "little") + bytes(16))
    with open(path, "wb") as f:
        f.write(header)
        f.truncate(54 + pixels)


class Expect:
    """What a case must show: boxes (their titles, dismissed in turn), stderr
    (one pattern per line, whole lines, in order), then either the exit code,
    or `runs`: the title screen comes up and Esc ends the game with 0. `seconds`
    bounds the game's time: from its start to its end, or with `runs` to the
    picture that first shows the title and from Esc to the end; reading that
    picture (seconds of it on a loaded machine) is the test's time, not the game's."""

    def __init__(self, boxes=(), stderr=(), exit=None, runs=False, seconds=15):
        self.boxes, self.stderr, self.exit, self.runs = list(boxes), list(stderr), exit, runs
        self.seconds = seconds


def fault_line(caption, text, rel, why=None):
    """A box's stderr line: its caption and fixed text, then the file that failed."""
    return r"\[%s\] %s \(%s\)" % (re.escape(caption), re.escape(text),
                                  re.escape(rel + (": " + why if why else "")))


def ground_fails(rel):
    return Expect(boxes=["mesh read ", "화일 읽기 실패"],
                  stderr=[fault_line("mesh read ", "File read error", rel),
                          fault_line("화일 읽기 실패", "grd.txt", rel)], exit=1)


def list_fails(rel, why=None):
    return Expect(boxes=["화일 읽기 실패"], stderr=[fault_line("화일 읽기 실패", rel, rel, why)],
                  exit=1)


HULL = "obj/tank/stank/tank1.txt"
HULL_FAILS = Expect(boxes=["mesh read ", "화일 읽기 실패"],
                    stderr=[fault_line("mesh read ", "File read error", HULL),
                            fault_line("화일 읽기 실패", "car/Tank1.txt", HULL)], exit=1)


def texture_fails(rel):
    return Expect(boxes=["Error"],
                  stderr=[re.escape(rel) + r": not read as a picture: it is missing, not a plain "
                          r"file, or larger than 64 MiB",
                          fault_line("Error", "texture file not found", rel)], runs=True)


PLAYS_SILENTLY = Expect(runs=True)  # a sound that cannot be read costs only that sound

# A data file replaced by something else: each has the outcome of that file missing.
FILE_CASES = {
    "dev_zero_as_hull": (HULL, device("/dev/zero"), HULL_FAILS),
    "dev_urandom_as_object_list": ("obj-list/demolist.txt", device("/dev/urandom"),
                                   list_fails("obj-list/demolist.txt")),
    "huge_ground": ("obj/grd/demo-grd.txt", sparse, ground_fails("obj/grd/demo-grd.txt")),
    "huge_texture": ("menu/ok.bmp", huge_bitmap, texture_fails("menu/ok.bmp")),
    "huge_sound": ("wave/turret.wav", sparse, PLAYS_SILENTLY),
}


def data_files(source):
    """The game's own list of every data file it opens: (path, kind) in its order."""
    with open(os.path.join(source, "src", "common", "data_files.def")) as f:
        return re.findall(r'^DATA_FILE\("([^"]+)", (k\w+)\)$', f.read(), re.M)


def reader_box(rel):
    """(caption, text) of the box of the reader that reads a model file."""
    m = re.search(r"_([voe])[0-9]*\.txt$", rel)
    if not m:
        return "mesh read ", "File read error"
    return "Error", {"v": "Vertex file not found", "o": "Order file not found",
                     "e": "element file not found"}[m.group(1)]


class Stages:
    """What a run shows at start and after Enter: each an Expect (its boxes and stderr
    lines; an exit code ends the run there)."""

    def __init__(self, start=None, play=None, hud=True):
        self.start, self.play = start or Expect(), play or Expect()
        # Without some textures the heads-up text cannot be read off the screen; the
        # run then goes by the window and the time instead.
        self.hud = hud


def pipe_stages(rel, kind):
    """A named pipe in place of a data file: the outcome of that file unreadable."""
    if kind in ("kTexture", "kBanner"):
        return Stages(texture_fails(rel), hud=kind == "kBanner")
    if kind == "kSound":
        return Stages()
    if kind in ("kTitleList", "kPlayList"):
        return Stages(list_fails(rel)) if kind == "kTitleList" else Stages(play=list_fails(rel))
    if kind in ("kTitleGround", "kPlayGround"):
        fails = ground_fails(rel)
        return Stages(fails) if kind == "kTitleGround" else Stages(play=fails)
    if kind == "kHull":
        return Stages(HULL_FAILS)
    caption, text = reader_box(rel)
    shown = Expect(boxes=[caption], stderr=[fault_line(caption, text, rel)])
    # Read with the title's tank, or by the first turret when play starts; once a run.
    return Stages(shown) if kind == "kTankModel" else Stages(play=shown)


def pipe_case_name(rel):
    return "pipe_as_" + re.sub(r"[^A-Za-z0-9]+", "_", rel)


def wheel_storm_stages():
    """A wheel order file that claims 20 strips, of which the data has 6: one box, and
    one stderr line for each missing element file, however many tanks load the wheels."""
    missing = ["obj/tank/stank/wheel_e%d.txt" % i for i in range(6, 20)]
    return Stages(Expect(boxes=["Error"],
                         stderr=[fault_line("Error", "element file not found", rel)
                                 for rel in missing]))


def play_through(opts, work, stages, seconds=60):
    """Start, the title, Enter (play), Esc, Enter (quit) — unless an exit code of a
    stage ends the run there; boxes are dismissed and checked stage by stage, then all
    stderr lines, the time and the memory."""
    # A game stuck on a file already fails the screen waits (15 s each); the whole run's
    # bound only has to end a run that creeps, and must not trip on a loaded machine
    # (one took 21.5 s with every stage of the test command running at once).
    x = XServer()
    started = time.monotonic()
    game = Game(opts.game, work, x, QUIET_AUDIO)
    try:
        def stage(expect, name):
            titles = game.dismiss_boxes(len(expect.boxes)) if expect.boxes else []
            check(titles == expect.boxes,
                  "boxes %s: %r, expected %r" % (name, titles, expect.boxes))
            if expect.exit is not None:
                code = game.wait_exit(max(1, seconds - (time.monotonic() - started)))
                check(code == expect.exit, "exit code %s %s, expected %s"
                      % (code, name, expect.exit))
                return False
            return True

        def comes_up(shown, what):
            if stages.hud:
                check(wait_until(lambda: shown(game.shot()), 15, 0.2), "%s never came up" % what)
            else:
                time.sleep(1.5)
                check(game.proc.poll() is None, "the game ended before %s" % what)

        if stage(stages.start, "at start"):
            game.find_window()
            comes_up(screen.has_frame_rate_line, "the title screen")
            check(not game.boxes_showing(), "another box: %r" % game.boxes_showing())
            game.key("Return")
            if stage(stages.play, "when play starts"):
                comes_up(screen.hit_points_shown, "play")
                check(not game.boxes_showing(), "another box in play: %r"
                      % game.boxes_showing())
                game.key("Escape")
                time.sleep(0.3)
                game.key("Return")
                code = game.wait_exit(10)
                check(code == 0, "exit code %s after Esc and Enter" % code)
        elapsed = time.monotonic() - started
        check(elapsed <= seconds, "took %.1f s, bound %d s" % (elapsed, seconds))
        check_stderr(game, stages.start.stderr + stages.play.stderr)
        mib = peak_mib()
        check(mib <= PEAK_MIB, "peak memory %.0f MiB, bound %d MiB" % (mib, PEAK_MIB))
        return "%.1f s, %.0f MiB" % (elapsed, mib)
    finally:
        game.close()
        x.close()


def pipe_case(opts, rel, kind):
    work = WorkDir(opts.source)
    try:
        fifo(os.path.join(work.path, rel))
        return play_through(opts, work, pipe_stages(rel, kind))
    finally:
        work.close()


def wheel_order_claims_20_strips(opts):
    order = "wheel strips\n20\n" + "".join("%d 0\n" % i for i in range(20))
    work = WorkDir(opts.source, {"obj/tank/stank/wheel_o.txt": order})
    try:
        return play_through(opts, work, wheel_storm_stages())
    finally:
        work.close()


def object_list_with(entry_line):
    """The title list with its one entry's numbers replaced (the entry is line 4)."""
    return {"obj-list/demolist.txt": "title scene objects\n1\nshowcase tank\n%s\n" % entry_line}


# A title list refused by its numbers: the list's box, the line and why on stderr.
LIST_CASES = {
    "nan_in_object_list": ("0 nan 0 250000", "line 4: x is not a finite number"),
    "inf_in_object_list": ("0 250000 0 -inf", "line 4: z is not a finite number"),
    "huge_number_in_object_list": ("0 1e308 0 250000", "line 4: x is not a finite number"),
    "object_off_the_base_plane": ("0 250000 0 -1",
                                  "line 4: the position lies off the base plane "
                                  "(x and z from 0 to 500000)"),
}


def list_case(opts, name):
    entry, why = LIST_CASES[name]
    work = WorkDir(opts.source, object_list_with(entry))
    try:
        return play_through(opts, work, Stages(list_fails("obj-list/demolist.txt", why)))
    finally:
        work.close()


NO_DISPLAY_TAIL = r"; the game needs a desktop to open its window on"
# Where the case's display comes from: an Xvfb of this depth, or an environment.
DISPLAY_CASES = {
    "no_display": (None, {}, Expect(stderr=[r"no display: DISPLAY is not set" + NO_DISPLAY_TAIL],
                                    exit=1, seconds=5)),
    "unreachable_display": (None, {"DISPLAY": ":9987"}, Expect(
        stderr=[r"no display: the X server at DISPLAY=:9987 cannot be reached" + NO_DISPLAY_TAIL],
        exit=1, seconds=5)),
    # An 8-bit screen has no GL visual: the library's reason is in the box.
    "screen_without_gl": (8, {}, Expect(
        boxes=["Error"], stderr=[r"\[Error\] The window could not be created: \S.*"], exit=1)),
}


class NoServer:
    """Stands in for an X server where a case has none."""

    def __init__(self, env):
        self.env = dict(os.environ)
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.update(env)

    def close(self):
        pass


class Folder:
    """A temporary folder, empty or with given contents, removed afterwards."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tobrin-hostile-")

    def sub(self, *parts):
        path = os.path.join(self.path, *parts)
        os.makedirs(path, exist_ok=True)
        return path

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


def peak_mib():
    """Peak resident memory of the largest child waited for so far: the game
    once it has ended (the X server is waited for only afterwards)."""
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024


def check_stderr(game, patterns):
    lines = game.stderr().splitlines()
    check(len(lines) == len(patterns) and all(re.fullmatch(p, l) for p, l in zip(patterns, lines)),
          "stderr was %r, expected lines matching %r" % (lines, patterns))


def title_comes_up(game):
    """The game window with a frame drawn (its frame-rate line): the picture, and the
    time it was taken."""
    game.find_window()

    def look():
        picture = game.shot()
        taken = time.monotonic()
        return (picture, taken) if screen.has_frame_rate_line(picture) else None

    found = wait_until(look, 15, 0.2)
    check(found, "the title screen never appeared")
    return found


def play(game, expect, started):
    """Runs one game to its end as `expect` says and checks time and memory."""
    titles = game.dismiss_boxes(len(expect.boxes)) if expect.boxes else []
    check(titles == expect.boxes, "boxes shown: %r, expected %r" % (titles, expect.boxes))
    if expect.runs:
        _, shown = title_comes_up(game)
        check(not game.boxes_showing(), "another box: %r" % game.boxes_showing())
        asked = time.monotonic()
        game.key("Escape")
        code = game.wait_exit(expect.seconds)
        check(code == 0, "exit code %s after Esc" % code)
        elapsed = (shown - started) + (time.monotonic() - asked)
    else:
        code = game.wait_exit(max(1, expect.seconds - (time.monotonic() - started)))
        check(code == expect.exit, "exit code %s, expected %s" % (code, expect.exit))
        elapsed = time.monotonic() - started
    check(elapsed <= expect.seconds, "took %.1f s, bound %d s" % (elapsed, expect.seconds))
    check_stderr(game, expect.stderr)
    mib = peak_mib()
    check(mib <= PEAK_MIB, "peak memory %.0f MiB, bound %d MiB" % (mib, PEAK_MIB))
    return "%.1f s, %.0f MiB" % (elapsed, mib)


def run_game(opts, binary, folder, x, expect, env=None, drop=()):
    started = time.monotonic()
    game = Game(binary, folder, x, env, drop)
    try:
        return play(game, expect, started)
    finally:
        game.close()


def file_case(opts, name):
    rel, make, expect = FILE_CASES[name]
    work = WorkDir(opts.source)
    make(os.path.join(work.path, rel))
    x = XServer()
    try:
        return run_game(opts, opts.game, work, x, expect, QUIET_AUDIO)
    finally:
        x.close()
        work.close()


def display_case(opts, name):
    depth, env, expect = DISPLAY_CASES[name]
    work = WorkDir(opts.source)
    x = XServer(depth) if depth else NoServer(env)
    try:
        return run_game(opts, opts.game, work, x, expect, QUIET_AUDIO)
    finally:
        x.close()
        work.close()


def no_sound_card(opts):
    """The default audio driver and no device behind it: one plain line."""
    work = WorkDir(opts.source)
    # ALSA without any configuration knows no device; no sound server either.
    empty = os.path.join(work.path, "empty-asound.conf")
    open(empty, "w").close()
    env = {"ALSA_CONFIG_PATH": empty, "PULSE_SERVER": "unix:/nonexistent/pulse",
           "PIPEWIRE_REMOTE": "/nonexistent/pipewire", "JACK_NO_START_SERVER": "1"}
    expect = Expect(stderr=[r"no sound device: the game plays silently"], runs=True)
    x = XServer()
    try:
        return run_game(opts, opts.game, work, x, expect, env, drop=["SDL_AUDIODRIVER"])
    finally:
        x.close()
        work.close()


def folder_with_one_sound_uses_build_data(opts):
    """A working folder with one of the game's files but not the object lists and grounds
    is not the data folder: the whole set beside the game is."""
    folder, x = Folder(), XServer()
    try:
        sound = os.path.join(folder.sub("wave"), "turret.wav")
        shutil.copy(os.path.join(opts.source, "data", "wave", "turret.wav"), sound)
        return run_game(opts, opts.game, folder, x, Expect(runs=True), QUIET_AUDIO)
    finally:
        x.close()
        folder.close()


def empty_folder_uses_build_data(opts):
    """Started from a folder without data, the game finds the data beside it."""
    folder, x = Folder(), XServer()
    try:
        return run_game(opts, opts.game, folder, x, Expect(runs=True), QUIET_AUDIO)
    finally:
        x.close()
        folder.close()


def no_data_anywhere(opts):
    """No data in the folder nor beside the game: one box naming every place tried."""
    folder, x = Folder(), XServer()
    try:
        binary = os.path.join(folder.sub("bin"), "tobrin")
        shutil.copy(opts.game, binary)
        cwd = folder.sub("elsewhere")
        here = type("Here", (), {"path": cwd})()
        looked = ", ".join(re.escape(p) for p in (
            cwd, os.path.join(folder.path, "bin", "data"),
            os.path.join(folder.path, "bin", "..", "share", "tobrin", "data")))
        expect = Expect(boxes=["Error"], stderr=[r"\[Error\] " + re.escape(DATA_MISSING) + looked],
                        exit=1, seconds=10)
        return run_game(opts, binary, here, x, expect, QUIET_AUDIO)
    finally:
        x.close()
        folder.close()


def installed_game_from_any_folder(opts):
    """`cmake --install` into a prefix: the game, its data, a desktop entry and
    its icon where a desktop looks; the installed game starts from any folder;
    the manifest lists every installed file, so removing them uninstalls."""
    check(opts.build_dir, "--build-dir is needed for the install case")
    folder, x = Folder(), XServer()
    manifest = os.path.join(opts.build_dir, "install_manifest.txt")
    kept = open(manifest, "rb").read() if os.path.exists(manifest) else None
    try:
        prefix = folder.sub("prefix")
        run(["cmake", "--install", opts.build_dir, "--prefix", prefix], os.environ, timeout=60)
        installed = open(manifest).read().split()
        for rel in ("bin/tobrin", "share/tobrin/data/obj-list/demolist.txt",
                    "share/applications/tobrin.desktop",
                    "share/icons/hicolor/256x256/apps/tobrin.png"):
            path = os.path.join(prefix, rel)
            check(os.path.isfile(path), "not installed: %s" % rel)
            check(path in installed, "not in the install manifest: %s" % rel)
        entry = open(os.path.join(prefix, "share/applications/tobrin.desktop")).read()
        for line in ("Type=Application", "Exec=tobrin", "Icon=tobrin"):
            check(line in entry.splitlines(), "desktop entry lacks %r" % line)
        icon = open(os.path.join(prefix, "share/icons/hicolor/256x256/apps/tobrin.png"), "rb").read()
        check(icon[:8] == b"\x89PNG\r\n\x1a\n" and int.from_bytes(icon[16:20], "big") == 256,
              "the 256 px icon is no 256 px PNG")
        here = type("Here", (), {"path": folder.sub("anywhere")})()
        result = run_game(opts, os.path.join(prefix, "bin", "tobrin"), here, x, Expect(runs=True),
                          QUIET_AUDIO)
        for path in installed:
            os.remove(path)
        left = [os.path.join(d, f) for d, _, files in os.walk(prefix) for f in files]
        check(not left, "left after removing the manifest's files: %r" % left)
        return result
    finally:
        if kept is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(kept)
        x.close()
        folder.close()


def killed_with_box_open(opts):
    """The game killed (not its process group) while a box is up: the box goes too."""
    work = WorkDir(opts.source, remove=["menu/ok.bmp"])
    x = XServer()
    started = time.monotonic()
    game = Game(opts.game, work, x, QUIET_AUDIO)
    try:
        check(wait_until(game.boxes_showing, 15), "no box appeared")
        os.kill(game.proc.pid, signal.SIGKILL)
        game.proc.wait(5)
        check(wait_until(lambda: not game.boxes_showing(), 5),
              "a box outlived the game: %r" % game.boxes_showing())
        check(not x.toplevel_windows(), "windows left: %r" % x.toplevel_windows())
        return "%.1f s, %.0f MiB" % (time.monotonic() - started, peak_mib())
    finally:
        game.close()
        x.close()
        work.close()


def with_one_turret(data):
    """The play list with the player's tank and one turret ahead of it."""
    title, entries = object_list(data)
    label, _, x, y, z = [e for e in entries if e[1] == 0][-1]
    return {"obj-list/obj-list.txt": format_object_list(
        title, [(label, 0, x, y, z), ("turret", 2, x, y + 2500.0, z + 50000.0)])}


def box_owned_by_window(opts):
    """A box shown while the window exists belongs to it: a dialog of the game's
    window, and keys sent to the game meanwhile are dropped, not run afterwards."""
    data = os.path.join(opts.source, "data")
    work = WorkDir(opts.source, with_one_turret(data), remove=["obj/turret/turret1_v1.txt"])
    x = XServer()
    started = time.monotonic()
    game = Game(opts.game, work, x, QUIET_AUDIO)
    try:
        title_comes_up(game)
        game.key("Return")  # the turret's missing model is read as play starts
        box = wait_until(lambda: (game.boxes_showing() or [None])[0], 10)
        check(box, "no box when play started")
        owner = run(["xprop", "-id", box[0], "WM_TRANSIENT_FOR"], x.env).decode()
        check(re.search(r"window id # (0x[0-9a-f]+)", owner)
              and int(re.search(r"# (0x[0-9a-f]+)", owner).group(1), 16) == int(game.window),
              "the box is not the game window's dialog: %r" % owner)
        game.key("Escape")  # would leave play for the title once the box is gone
        check(game.dismiss_boxes(1) == ["Error"], "unexpected box")
        check("[Error] Vertex file not found (obj/turret/turret1_v1.txt)" in game.stderr(),
              "box text: %r" % game.stderr())
        time.sleep(0.5)
        picture = game.shot()
        check(screen.hit_points_shown(picture), "play did not go on: the Esc sent to the "
              "game while its box was up was run afterwards")
        game.key("Escape")
        game.key("Return")
        check(game.wait_exit() == 0, "exit code %s" % game.proc.returncode)
        return "%.1f s, %.0f MiB" % (time.monotonic() - started, peak_mib())
    finally:
        game.close()
        x.close()
        work.close()


CASES = {name: (lambda opts, n=name: file_case(opts, n)) for name in FILE_CASES}
CASES.update({name: (lambda opts, n=name: list_case(opts, n)) for name in LIST_CASES})
CASES.update({name: (lambda opts, n=name: display_case(opts, n)) for name in DISPLAY_CASES})
for fn in (no_sound_card, folder_with_one_sound_uses_build_data, empty_folder_uses_build_data,
           wheel_order_claims_20_strips, no_data_anywhere,
           installed_game_from_any_folder, killed_with_box_open, box_owned_by_window):
    CASES[fn.__name__] = fn


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--list-pipe-cases", action="store_true",
                        help="print the names of the pipe cases, one a line, and end")
    parser.add_argument("cases", nargs="*")
    opts = parser.parse_args(argv)
    opts.game, opts.source = os.path.abspath(opts.game), os.path.abspath(opts.source)
    # A pipe in place of each data file of the game's own list.
    for rel, kind in data_files(opts.source):
        CASES[pipe_case_name(rel)] = lambda opts, r=rel, k=kind: pipe_case(opts, r, k)
    if opts.list_pipe_cases:
        print("\n".join(pipe_case_name(rel) for rel, _ in data_files(opts.source)))
        return 0
    if not opts.cases:
        parser.error("name the cases to run: %s" % ", ".join(CASES))
    failed = 0
    for name in opts.cases:
        if name not in CASES:
            print("unknown case %r; known: %s" % (name, ", ".join(CASES)))
            return 2
        try:
            print("PASS %s (%s)" % (name, CASES[name](opts)))
        except Exception:  # noqa: BLE001 - any fault of a case is that case's failure
            failed += 1
            traceback.print_exc()
            print("FAIL %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
