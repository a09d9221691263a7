#!/usr/bin/env python3
"""End-to-end cases of the game: the real binary under its own X server, keys
from outside, pictures and exit codes checked as a player would see them.

    game_test.py --game BIN --source REPO [--artifacts DIR] [--in-place DIR] CASE...
    game_test.py --game BIN --source REPO --screenshot FILE.png
    game_test.py --list linux|wine

This table is the one list of cases: the build adds a test for each case --list linux
prints, and the Wine stage plays those --list wine prints.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean

from harness import (GAME_H, GAME_W, TITLE, Game, InPlace, WorkDir, XServer, check, read_bmp,
                     run, wait_until)
import listen
import screen

CASES = {}
PLATFORMS = ("linux", "wine")


def case(runs=PLATFORMS, **setup):
    """Registers a case; `runs` names the test suites that play it (the Linux build's
    tests, the Wine stage; none for a case played only by hand or by another script);
    `setup` names the changes to its working directory (replace: a function of the data
    tree giving {path: content}; remove: paths) and extra environment for the game."""
    assert set(runs) <= set(PLATFORMS), runs

    def register(fn):
        CASES[fn.__name__] = (fn, setup, runs)
        return fn

    return register


class Session:
    """One case's X server, working directory and game, torn down together."""

    def __init__(self, opts, name, replace=None, remove=(), env=None, sound=None):
        self.opts, self.name = opts, name
        self.kept = []
        self.home = None
        for root in (opts.artifacts, opts.failure_artifacts):
            if root:
                shutil.rmtree(os.path.join(root, name), ignore_errors=True)
        data = os.path.join(opts.source, "data")
        if opts.in_place:
            check(not replace and not remove, "%s changes the data: not a case to play in place"
                  % name)
            self.work = InPlace(opts.in_place, data)
        else:
            self.work = WorkDir(opts.source, replace(data) if replace else None, remove)
        self.x = XServer()
        try:
            env = {k: v.format(work=self.work.path) for k, v in (env or {}).items()}
            env.update(self.sound_setup(sound) if not opts.wine else self.wine_setup(sound))
            self.game = Game(opts.game, self.work, self.x, env, wine=bool(opts.wine))
        except BaseException:
            self.x.close()
            self.work.close()
            raise

    def sound_setup(self, sound):
        """SDL's drivers: one that writes what is heard to a file, or none at all."""
        self.sound_file = os.path.join(self.work.path, "sound.raw")
        if sound == "record":
            return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.sound_file}
        if sound == "none":
            return {"SDL_AUDIODRIVER": "no-such-driver"}
        return {}

    def wine_setup(self, sound):
        """Wine's environment: a copy of the run's prefix, and a home of the case's
        own whose ALSA configuration is the sound device: a file the output is
        written to, or a card that does not exist. Without either it is the
        machine's. Programs in one prefix share one desktop, whose foreground
        window takes every typed key: cases run side by side need a prefix each.
        Hard links make the copy instant; the registry files, which the server
        rewrites, are copied whole."""
        self.home = tempfile.mkdtemp(prefix="tobrin-e2e-home-")
        self.prefix = os.path.join(self.home, "prefix")
        run(["cp", "-al", self.opts.wine, self.prefix], os.environ)
        for name in os.listdir(self.prefix):
            if name.endswith(".reg"):
                path = os.path.join(self.prefix, name)
                os.remove(path)
                shutil.copy2(os.path.join(self.opts.wine, name), path)
        self.sound_file = os.path.join(self.work.path, "sound.wav")
        device = {
            "record": 'type file\n  slave.pcm "null"\n  file "%s"\n  format "wav"'
                      % self.sound_file,
            "none": "type hw\n  card 31",
        }.get(sound)
        if device:
            with open(os.path.join(self.home, ".asoundrc"), "w") as f:
                f.write("pcm.!default {\n  %s\n}\n" % device)
        return {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                "WINEDLLOVERRIDES": "mscoree,mshtml=", "HOME": self.home}

    def close(self):
        self.game.close()
        self.work.close()
        if self.home:
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.prefix),
                           capture_output=True, timeout=20)
            shutil.rmtree(self.home, ignore_errors=True)
        self.x.close()

    def keep(self, image, label):
        """Keeps a picture for a person to look at: saved at once with
        --artifacts, or only when the case fails with --failure-artifacts."""
        self.kept.append((label, image))
        if self.opts.artifacts:
            self.save(self.opts.artifacts, len(self.kept), label, image)
        return image

    def save(self, root, number, label, image):
        folder = os.path.join(root, self.name)
        os.makedirs(folder, exist_ok=True)
        image.save_ppm(os.path.join(folder, "%02d-%s.ppm" % (number, label)))

    def save_all(self, root):
        for number, (label, image) in enumerate(self.kept, 1):
            self.save(root, number, label, image)

    def settle(self, label, seconds=0.4):
        time.sleep(seconds)
        return self.keep(self.game.shot(), label)

    def title_screen(self):
        """Waits for the window and a first title picture with its menu drawn."""
        self.game.find_window()
        picture = self.wait_for(lambda p: self.menu_state(p) is not None, 15)
        check(picture, "the title menu never appeared")
        return self.keep(picture, "title")

    def wait_for(self, predicate, timeout):
        """The first picture that satisfies `predicate`, or None after `timeout` s."""
        def look():
            picture = self.game.shot()
            return picture if predicate(picture) else None
        return wait_until(look, timeout, interval=0.2)

    def wait_still(self, timeout, gap=0.4):
        """A picture after which the scene did not change for `gap` s; None when
        it kept changing for `timeout` s."""
        def look():
            first = self.game.shot()
            time.sleep(gap)
            second = self.game.shot()
            return second if screen.scene_change(first, second) < screen.STILL else None
        return wait_until(look, timeout, interval=0)

    def play_screen(self):
        """Waits for play: the menu gone and the hit-point line shown."""
        picture = self.wait_for(
            lambda p: self.menu_state(p) is None and screen.hit_points_shown(p), 15)
        check(picture, "play did not start")
        return self.keep(picture, "play")

    def menu_state(self, picture):
        return screen.menu_state(picture, self.menu_image())

    def banner_image(self, name):
        return read_bmp(self.work.read("menu/%s.bmp" % name))

    def menu_image(self):
        if not hasattr(self, "_menu"):
            self._menu = read_bmp(self.work.read("menu/ok.bmp"))
        return self._menu


@case()
def start_and_quit(s):
    """The window as the player gets it, the title screen drawn in it, and Esc on
    the title ends the program."""
    s.game.find_window()
    info = s.game.window_info()
    check((info["Absolute upper-left X"], info["Absolute upper-left Y"]) == ("0", "0"),
          "window not at (0, 0): %s" % info)
    check((info["Width"], info["Height"]) == (str(GAME_W), str(GAME_H)),
          "window not %dx%d: %s" % (GAME_W, GAME_H, info))
    check(info["Border width"] == "0", "window has a border: %s" % info)
    check(info["Map State"] == "IsViewable", "window not shown: %s" % info)
    check(s.game.window_title() == TITLE, "title is %r" % s.game.window_title())
    s.title_screen()
    s.game.key("Escape")
    check(s.game.wait_exit() == 0, "exit code %s after Esc" % s.game.proc.returncode)


@case()
def title_menu(s):
    """The title shows the first item highlighted and the frame-rate line; the
    menu keys toggle the highlight; Enter on the first item starts play."""
    picture = s.title_screen()
    check(s.menu_state(picture) == 1, "first item not highlighted")
    check(screen.has_frame_rate_line(picture), "no frame-rate line on the title")
    for key, expected in (("Down", 0), ("Down", 1), ("Up", 0), ("KP_Down", 1)):
        s.game.key(key)
        picture = s.wait_for(lambda p: s.menu_state(p) == expected, 10)
        check(picture, "after %s the highlight is %s, expected %s"
              % (key, s.menu_state(s.game.shot()), expected))
        s.keep(picture, "after-" + key)
    s.game.key("Return")
    picture = s.play_screen()
    check(screen.has_frame_rate_line(picture), "no frame-rate line in play")
    hit_points = screen.read_hit_points(picture)
    check(hit_points == "20", "the hit-point line reads %r" % hit_points)


def player_alone(data):
    """The play list with nothing but the player's tank: a quiet scene in which
    every change of the picture and every sound is the player's doing."""
    title, entries = object_list(data)
    tank = [e for e in entries if e[1] == 0][-1]
    return {"obj-list/obj-list.txt": format_object_list(title, [tank])}


def player_alone_set_back(data):
    """The player alone, set back from its start to the open ground behind it: from there
    Up drives it some 12 s before the wall ahead stops it, not 8. A loaded machine can
    take that long to see the tank move and have P reach the game, and a tank already at
    the wall cannot show that it drives again after the pause."""
    title, entries = object_list(data)
    label, _, x, y, _ = [e for e in entries if e[1] == 0][-1]
    return {"obj-list/obj-list.txt": format_object_list(title, [(label, 0, x, y, 30000.0)])}


def turrets_around_player(data):
    """The play list with a row of turrets ahead of the player, well in range."""
    title, entries = object_list(data)
    label, _, x, y, z = [e for e in entries if e[1] == 0][-1]
    turret_y = next((e[3] for e in entries if e[1] == 2), y)
    # Far enough that a fresh play shows its full hit points for a second or so; three
    # turrets, so that the player lives through several volleys (each shows the red frame
    # for 300 ms) for a slow screenshot loop to catch one.
    row = [("turret %d" % i, 2, x + (i - 1) * 2500.0, turret_y, z + 50000.0) for i in range(3)]
    return {"obj-list/obj-list.txt": format_object_list(title, [(label, 0, x, y, z)] + row)}


def object_list(data):
    with open(os.path.join(data, "obj-list", "obj-list.txt"), encoding="latin-1") as f:
        lines = [line.rstrip("\r\n") for line in f]
    title, rest = lines[0], [line for line in lines[1:] if line.strip()]
    count = int(rest[0].split()[0])
    entries, i = [], 1
    for _ in range(count):
        label, values = rest[i], rest[i + 1].split()
        entries.append((label, int(values[0]), *(float(v) for v in values[1:4])))
        i += 2
    return title, entries


def format_object_list(title, entries):
    lines = [title, "%d" % len(entries)]
    for label, kind, x, y, z in entries:
        lines += [label, "%d %.1f %.1f %.1f" % (kind, x, y, z)]
    return "\n".join(lines) + "\n"


@case(replace=player_alone, sound="record")
def drive_and_fire(s):
    """Holding Up moves the view with the tank, releasing it stops it; Space fires
    and the firing sound is what comes out of the speakers."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    before = [s.settle("standing"), s.settle("standing")]
    standing = screen.scene_change(*before)
    check(standing < screen.STILL, "the picture changes while the tank stands: %.3f" % standing)
    s.game.keydown("Up")
    try:
        moved = s.wait_for(lambda p: screen.scene_change(before[-1], p) > screen.MOVING, 10)
    finally:
        s.game.keyup("Up")
    check(moved, "the picture hardly changes while Up is held")
    driving = screen.scene_change(before[-1], s.keep(moved, "driving"))
    # Released, the view comes to rest (a busy machine may be a few frames late)
    # and then stays where it is.
    rest = s.wait_still(10)
    check(rest, "the picture keeps changing after Up was released")
    stopped = screen.scene_change(rest, s.settle("stopped", 0.6))
    check(stopped < screen.STILL, "the picture changes again after stopping: %.3f" % stopped)

    sound_file = s.sound_file
    check(os.path.exists(sound_file), "no sound device was opened: nothing was written")
    heard = listen.read_output(sound_file)
    rate = listen.output_rate(sound_file)
    check(len(heard) > rate // 2, "the audio output hardly grows: %d samples"
          % len(heard))
    check(listen.peak(heard) < 64, "the quiet scene was not silent before firing")
    fired_at = len(heard)
    s.game.key("space")
    s.settle("fired", 0.3)

    def heard_enough():
        samples = listen.read_output(sound_file, start=fired_at)
        onset = listen.first_loud(samples, 1024)
        return onset is not None and len(samples) > onset + rate // 4 \
            and (samples, onset)

    # A busy machine may take its time over the frame that fires; nothing else
    # in this scene makes a sound, so waiting longer cannot mislead.
    found = wait_until(heard_enough, 15, interval=0.3)
    check(found, "nothing was heard after Space")
    heard, onset = found
    delay = onset / rate
    firing = listen.match(heard, onset, listen.read_wav(s.work.read("wave/turret.wav"), rate))
    explosion = listen.match(heard, onset, listen.read_wav(s.work.read("wave/explode.wav"), rate))
    print("picture change standing %.3f, driving %.3f, stopped %.3f; sound %.2f s after Space,"
          " like the firing sound %.2f, like the explosion %.2f"
          % (standing, driving, stopped, delay, firing, explosion))
    check(firing > 0.6 and firing > explosion,
          "what was heard matches the firing sound by %.2f, the explosion by %.2f"
          % (firing, explosion))


@case()
def escape_then_quit(s):
    """Esc in play returns to the title with the second item highlighted, so
    Enter closes the window and the program ends with exit code 0."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    s.game.key("Escape")
    picture = s.wait_for(lambda p: s.menu_state(p) == 0, 10)
    check(picture, "after Esc in play the highlight is %s, expected the second item"
          % s.menu_state(s.game.shot()))
    s.keep(picture, "title-again")
    check(not screen.hit_points_shown(picture), "the hit-point line is still shown")
    s.game.key("Return")
    check(s.game.wait_exit() == 0, "exit code %s after Enter on the second item"
          % s.game.proc.returncode)


def end_screen_then_fresh_play(s, name, label, banner, other, seconds=0.4):
    """Once the end screen has settled: the menu with the first item lit, its own banner
    and not the other, no hit points; Enter starts a fresh play with 20 hit points."""
    picture = s.settle(label, seconds)
    check(s.menu_state(picture) == 1, "%s without the first item highlighted" % name)
    check(screen.banner_shown(picture, s.banner_image(banner)), "no %s banner" % name)
    check(not screen.banner_shown(picture, s.banner_image(other)),
          "the %s banner after the %s" % (other, name))
    check(not screen.hit_points_shown(picture), "the hit-point line is shown after the %s" % name)
    s.game.key("Return")
    hit_points = screen.read_hit_points(s.play_screen())
    check(hit_points == "20", "the fresh play reads %r hit points" % hit_points)


@case(replace=turrets_around_player)
def game_over(s):
    """Turrets close by destroy the tank: the game-over screen shows the menu and
    no hit points, and Enter starts a fresh play with 20 hit points."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    picture = s.wait_for(lambda p: s.menu_state(p) is not None, 40)
    check(picture, "no game-over screen within 40 s")
    s.keep(picture, "game-over")
    end_screen_then_fresh_play(s, "game over", "game-over", "gameover", "victory")


def one_tank_ahead(data):
    """The play list with one enemy tank straight ahead of the player, inside the
    distance at which it stops, so that a few shots win the game."""
    title, entries = object_list(data)
    label, _, x, y, z = [e for e in entries if e[1] == 0][-1]
    return {"obj-list/obj-list.txt": format_object_list(
        title, [(label, 0, x, y, z), ("the last enemy", 1, x, y, z + 22000.0)])}


@case(replace=one_tank_ahead)
def victory(s):
    """Shots at the last enemy destroy it: the victory screen shows its banner over
    the menu with the first item lit, and Enter starts a fresh play."""
    s.title_screen()
    check(not screen.banner_shown(s.game.shot(), s.banner_image("victory")),
          "a banner on the title screen")
    s.game.key("Return")
    s.play_screen()

    def won():
        s.game.key("space")  # the gun reloads in two seconds; early presses are dropped
        picture = s.game.shot()
        return picture if s.menu_state(picture) is not None else None

    picture = wait_until(won, 40, interval=0.5)
    check(picture, "no victory within 40 s of firing")
    end_screen_then_fresh_play(s, "victory", "victory", "victory", "gameover", 0.6)
    s.game.key("Escape", "Escape")
    check(s.game.wait_exit() == 0, "exit code %s" % s.game.proc.returncode)


def process_seconds(pid):
    """CPU time a process has used so far, in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def drive_until_moving(s, since):
    s.game.keydown("Up")
    moved = s.wait_for(lambda p: screen.scene_change(since, p) > screen.MOVING, 10)
    check(moved, "the picture hardly changes while Up is held")
    return moved


@case(replace=player_alone_set_back)
def pause(s):
    """P while driving freezes the scene under the paused notice, and lets go of Up: after
    P again the tank stands until Up is pressed anew, and then drives."""
    s.title_screen()
    s.game.key("Return")
    start = s.play_screen()
    paused_bmp = s.banner_image("paused")
    check(not screen.paused_shown(start, paused_bmp), "the paused notice before pausing")
    drive_until_moving(s, start)
    s.game.key("p")
    s.game.keyup("Up")  # released while paused: the release is not what stops the tank
    first = s.wait_still(10)
    check(first, "the scene keeps changing after P")
    check(screen.paused_shown(first, paused_bmp), "no paused notice after P")
    second = s.settle("paused", 1.0)
    frozen = screen.scene_change(first, second)
    check(frozen == 0, "the paused scene changed by %.4f in a second" % frozen)
    s.game.key("p")
    resumed = s.wait_for(lambda p: not screen.paused_shown(p, paused_bmp), 10)
    check(resumed, "the paused notice stays after P again")
    standing = screen.scene_change(resumed, s.settle("resumed", 1.0))
    check(standing < screen.STILL, "the tank drives on by itself after the pause: %.3f" % standing)
    try:
        s.keep(drive_until_moving(s, resumed), "driving-again")
    finally:
        s.game.keyup("Up")


def show_window(s, minimised):
    """Minimises the game's window, or shows it again. No window manager runs on the test
    displays: on Linux unmapping the window is what minimising does to it; Wine minimises
    for real only by the system's own call, made here by a small program beside the game."""
    if s.opts.wine:
        helper = os.path.join(os.path.dirname(os.path.abspath(s.opts.game)), "show_window.exe")
        run(["wine", helper, "minimize" if minimised else "restore"], s.game.env, timeout=30)
    else:
        run(["xdotool", "windowunmap" if minimised else "windowmap", s.game.window], s.x.env)


@case(replace=player_alone)
def minimised(s):
    """A minimised game draws nothing (it hardly uses the processor) and pauses: shown
    again, it waits under the paused notice for P."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    pid = s.game.proc.pid
    before = process_seconds(pid)
    time.sleep(1.0)
    drawing = process_seconds(pid) - before
    show_window(s, True)
    time.sleep(0.5)
    before = process_seconds(pid)
    time.sleep(2.0)
    hidden = process_seconds(pid) - before
    print("processor time: %.2f s in a second drawing, %.2f s in two seconds minimised"
          % (drawing, hidden))
    check(hidden < 0.1, "the minimised game used %.2f s of processor time in 2 s" % hidden)
    show_window(s, False)
    paused_bmp = s.banner_image("paused")
    picture = s.wait_for(lambda p: screen.paused_shown(p, paused_bmp), 10)
    check(picture, "no paused notice after the window came back")
    s.keep(picture, "shown-again")
    s.game.key("p")
    check(s.wait_for(lambda p: not screen.paused_shown(p, paused_bmp), 10),
          "P did not resume play")


# Under Wine only: the other program is Notepad in the game's prefix.
@case(runs=["wine"], replace=player_alone)
def focus_elsewhere(s):
    """Another program takes the keyboard while D is held and D is let go there: the game
    pauses, and once P resumes it the tank does not turn on by itself. (Under Wine, where
    the other program is Notepad in the game's prefix.)"""
    check(s.opts.wine, "a case for the Windows build: Notepad takes the keyboard")
    s.title_screen()
    s.game.key("Return")
    start = s.play_screen()
    s.game.keydown("d")
    turning = s.wait_for(lambda p: screen.scene_change(start, p) > screen.MOVING, 10)
    check(turning, "the picture hardly changes while D is held")
    other = subprocess.Popen(["wine", "notepad"], env=s.game.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        check(wait_until(lambda: any(name.endswith("Notepad") for _, name
                                     in s.x.toplevel_windows()), 20),
              "Notepad did not open")
        time.sleep(1.0)
        s.game.keyup("d")  # typed into Notepad
        time.sleep(0.5)
    finally:
        os.killpg(other.pid, signal.SIGKILL)
        other.wait()
    paused_bmp = s.banner_image("paused")
    picture = s.wait_for(lambda p: screen.paused_shown(p, paused_bmp), 10)
    check(picture, "the game did not pause when Notepad took the keyboard")
    s.keep(picture, "paused")
    # Back to the game as a player comes back: a click on its window.
    run(["xdotool", "mousemove", "400", "500", "click", "1"], s.x.env)
    time.sleep(0.5)
    s.game.key("p")
    resumed = s.wait_for(lambda p: not screen.paused_shown(p, paused_bmp), 10)
    check(resumed, "P did not resume play")
    turned = screen.scene_change(resumed, s.settle("resumed", 1.0))
    check(turned < screen.STILL, "the tank turns on after D was released elsewhere: %.3f" % turned)

# The victory screen's camera circles the tank once in 14.4 s of frames (a tenth of an
# angle unit a millisecond), so a tank that stands still is seen as it was one turn later.
ORBIT_SECONDS = 14.4


# Not under Wine: under a loaded machine its tank is seen moving on the victory screen now
# and then (1 run in 8 there, with nine games under Wine at once).
@case(runs=["linux"], replace=one_tank_ahead)
def victory_stops_the_tank(s):
    """Up held from the start of play drives the tank up to the last enemy, where it stops
    and fires; Up still held at the victory and released on the victory screen, the tank
    stands: one turn of the camera later the picture is again the one after the release.
    A tank that drove on would have the world round it changed by then."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()

    def won():
        s.game.key("space")
        picture = s.game.shot()
        return picture if s.menu_state(picture) is not None else None

    s.game.keydown("Up")
    try:
        check(wait_until(won, 40, interval=0.5), "no victory within 40 s of firing")
    finally:
        s.game.keyup("Up")
    released = time.monotonic()
    first = s.keep(s.game.shot(), "released")
    # Pictures back to back around one turn, each stamped with the middle of its taking;
    # the turn may come a little late when frames are slow.
    time.sleep(max(0.0, released + ORBIT_SECONDS - 1.0 - time.monotonic()))
    around = []
    while time.monotonic() < released + ORBIT_SECONDS + 1.5:
        taken = time.monotonic()
        picture = s.game.shot()
        around.append(((taken + time.monotonic()) / 2 - released, picture))
    check(s.menu_state(around[-1][1]) == 1, "the victory screen is gone")
    changes = [(screen.scene_change(first, picture), t, picture) for t, picture in around]
    change, at, picture = min(changes, key=lambda c: c[0])
    s.keep(picture, "one-turn-later")
    print("closest to the picture after the release: %.3f of the scene changed, %.2f s later"
          " (%d pictures)" % (change, at, len(around)))
    # Standing, a picture a frame or two off the turn differs by under 0.1; driven on,
    # the closest differs by about 0.4.
    check(change < 0.2, "one turn later %.3f of the scene is changed: the tank moved on the"
          " victory screen" % change)


def tank_behind_cover(data):
    """The player and one enemy tank on the corridor's north stretch, a cover block
    between them, low enough that the enemy's hull shows over it."""
    title, entries = object_list(data)
    label = [e for e in entries if e[1] == 0][-1][0]
    return {"obj-list/obj-list.txt": format_object_list(
        title, [(label, 0, 274000.0, 0.0, 105000.0), ("behind the block", 1, 274000.0, 0.0,
                                                       126000.0)])}


@case(replace=one_tank_ahead)
def radar_dot_moves(s):
    """The enemy ahead is a red dot above the radar's centre; after a half turn of
    the hull it lies behind, below the centre."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    dots = screen.radar_dots(s.settle("ahead", 0.5))
    check(len(dots) == 1 and abs(dots[0][0]) < 4 and -20 < dots[0][1] < -8,
          "radar dots with the enemy ahead: %r" % dots)
    # Turned until the dot lies behind, however slow the frames (a half turn is 720 ms).
    s.game.keydown("Right")
    try:
        behind = s.wait_for(lambda p: (lambda d: len(d) == 1 and 8 < d[0][1] < 20)(
            screen.radar_dots(p)), 15)
    finally:
        s.game.keyup("Right")
    check(behind, "the dot never came behind the radar's centre: %r"
          % screen.radar_dots(s.game.shot()))
    s.keep(behind, "behind")


# Not played under Wine so far.
@case(runs=["linux"], replace=one_tank_ahead)
def marker_green_in_the_open(s):
    """With the gun laid on a lone tank in the open, the aim marker is green."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    picture = s.wait_for(lambda p: screen.marker_colour(p) == "green", 5)
    check(picture, "no green marker on the lone tank: %r"
          % screen.marker_colour(s.keep(s.game.shot(), "marker")))


# Not played under Wine so far.
@case(runs=["linux"], replace=tank_behind_cover)
def marker_grey_behind_cover(s):
    """With a cover block between the gun and the tank, the marker is grey."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    time.sleep(1.0)  # the barrel settles on the tank
    colour = screen.marker_colour(s.settle("marker"))
    check(colour == "grey", "the marker behind cover is %r" % colour)


# Not played under Wine so far.
@case(runs=["linux"], replace=turrets_around_player)
def red_frame_when_hit(s):
    """A turret's shell lands on the player: the red frame shows along the edge, and
    is gone again a moment later while the hit points stay lower."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()

    # The frame shows for 300 ms a hit: look as often as pictures can be taken. On a loaded
    # machine looks come far apart and can miss every hit of a play: Enter on the game-over
    # screen plays again.
    def look():
        picture = s.game.shot()
        if screen.hit_frame_shown(picture):
            return picture
        if s.menu_state(picture) == 1:
            s.game.key("Return")
        return None

    picture = wait_until(look, 60, interval=0)
    check(picture, "no red frame within 60 s under the turrets' fire")
    s.keep(picture, "hit")
    # The next shells can land before a slow look comes (14 hit points fell to 11 between
    # two looks under load), and each shows the frame anew: any picture without it will do.
    after = s.wait_for(lambda p: not screen.hit_frame_shown(p), 5)
    check(after, "the red frame stays")
    s.keep(after, "after")


# Not played under Wine so far.
@case(runs=["linux"], replace=one_tank_ahead)
def enemies_count_after_kill(s):
    """ENEMIES 1 in play; after the kill the count is 0 (over the victory screen)."""
    s.title_screen()
    s.game.key("Return")
    picture = s.play_screen()
    check(screen.read_enemies(picture) == "1", "in play: %r" % screen.read_enemies(picture))

    def won():
        s.game.key("space")
        picture = s.game.shot()
        return picture if s.menu_state(picture) is not None else None

    check(wait_until(won, 40, interval=0.5), "no kill within 40 s of firing")
    text = screen.read_enemies(s.settle("won"))
    check(text == "0", "after the kill: %r" % text)


@case(remove=["obj/grd/demo-grd.txt"])
def missing_ground(s):
    """Without the title ground the program shows the reader's box and the
    ground's box, then ends with exit code 1."""
    titles = s.game.dismiss_boxes(2)
    check(titles == ["mesh read ", "화일 읽기 실패"], "boxes shown: %r" % titles)
    err = s.game.stderr()
    check(0 <= err.find("File read error") < err.find("grd.txt"), "box texts on stderr: %r" % err)
    check(s.game.wait_exit() == 1, "exit code %s" % s.game.proc.returncode)


# In no suite: it needs a game with no data beside it, which scripts/test-packages.sh
# plays (--in-place) from the packages it makes.
@case(runs=[])
def data_not_found(s):
    """A game with no data beside it, started in its own folder (--in-place): one
    box naming every folder this build looks in and no other, then exit code 1.
    Wine shows Unix folders on its drive Z:."""
    check(s.opts.in_place, "data_not_found plays a folder without data: give --in-place")
    here, beside = s.work.path, os.path.dirname(s.opts.game)
    if s.opts.wine:
        looked = ["Z:" + here.replace("/", "\\"), "Z:" + beside.replace("/", "\\") + "\\data"]
    else:
        looked = [here, beside + "/data", beside + "/../share/tobrin/data"]
    titles = s.game.dismiss_boxes(1)
    check(titles == ["Error"], "boxes shown: %r" % titles)
    line = "[Error] The game's data was not found. Looked in: " + ", ".join(looked)
    check(line in s.game.stderr().splitlines(), "expected %r, stderr: %r" % (line, s.game.stderr()))
    check(s.game.wait_exit() == 1, "exit code %s" % s.game.proc.returncode)


@case(remove=["menu/ok.bmp"])
def missing_menu_picture(s):
    """Without the menu picture one box is shown, then the game runs."""
    s.game.dismiss_boxes(1)
    check("texture file not found" in s.game.stderr(), "box text: %r" % s.game.stderr())
    s.game.find_window()
    picture = s.wait_for(screen.has_frame_rate_line, 10)
    check(picture, "no frame-rate line")
    s.keep(picture, "title")
    check(not s.game.boxes_showing(), "another box: %r" % s.game.boxes_showing())
    s.game.key("Escape")
    check(s.game.wait_exit() == 0, "exit code %s" % s.game.proc.returncode)


@case(sound="none")
def no_audio_device(s):
    """Without any audio device the game plays silently, saying so in one line."""
    s.title_screen()
    s.game.key("Return")
    s.play_screen()
    s.game.key("space")
    time.sleep(0.5)
    check(s.game.running(), "the game ended after firing")
    check(not s.game.boxes_showing(), "a box: %r" % s.game.boxes_showing())
    # The Windows C library writes its text-mode line ends.
    check(s.game.stderr().replace("\r\n", "\n") == "no sound device: the game plays silently\n",
          "stderr: %r" % s.game.stderr())
    s.game.key("Escape", "Escape")
    check(s.game.wait_exit() == 0, "exit code %s" % s.game.proc.returncode)


def portrait(opts, path):
    """A picture of play for the README: the committed data, a moment of driving
    and turning the turret, then one shot."""
    s = Session(opts, "portrait")
    try:
        s.title_screen()
        s.game.key("Return")
        time.sleep(1.0)
        for key, seconds in (("Up", 1.2), ("e", 0.5)):
            s.game.keydown(key)
            time.sleep(seconds)
            s.game.keyup(key)
        s.game.key("space")
        picture = s.settle("portrait", 0.6)
        run(["convert", "ppm:-", path], s.x.env, stdin=picture.ppm())
    finally:
        s.close()


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--game")
    parser.add_argument("--source")
    parser.add_argument("--list", choices=PLATFORMS,
                        help="print the names of the cases this suite plays, one a line")
    parser.add_argument("--artifacts", help="save every picture taken under this folder")
    parser.add_argument("--failure-artifacts", help="save the pictures of failed cases here")
    parser.add_argument("--screenshot", help="save a picture of play here instead")
    parser.add_argument("--wine", metavar="PREFIX",
                        help="run the Windows build (--game tobrin.exe) with Wine in this prefix")
    parser.add_argument("--in-place", metavar="DIR",
                        help="start the game in DIR as it stands, not in a copy of the data")
    parser.add_argument("cases", nargs="*")
    opts = parser.parse_args(argv)
    if opts.list:
        print("\n".join(name for name, (_, _, runs) in CASES.items() if opts.list in runs))
        return 0
    if not opts.game or not opts.source:
        parser.error("--game and --source are needed to play")
    opts.game, opts.source = os.path.abspath(opts.game), os.path.abspath(opts.source)
    if opts.wine:
        opts.wine = os.path.abspath(opts.wine)
    if opts.screenshot:
        portrait(opts, opts.screenshot)
        return 0
    if not opts.cases:
        parser.error("name the cases to run: %s" % ", ".join(CASES))
    failed = 0
    for name in opts.cases:
        if name not in CASES:
            print("unknown case %r; known: %s" % (name, ", ".join(CASES)))
            return 2
        fn, setup, _ = CASES[name]
        s = Session(opts, name, **setup)
        started = time.monotonic()
        try:
            fn(s)
            # A sanitizer build of the game reports its faults here, and may not
            # have stopped the case.
            for mark in ("runtime error:", "AddressSanitizer", "LeakSanitizer"):
                check(mark not in s.game.stderr(), "the game reported a fault")
            print("PASS %s (%.1f s)" % (name, time.monotonic() - started))
        except Exception:  # noqa: BLE001 - any fault of a case is that case's failure
            failed += 1
            traceback.print_exc()
            print("game stderr:\n" + s.game.stderr())
            if opts.failure_artifacts:
                try:
                    s.kept.append(("at-failure", s.game.shot()))
                except Exception:  # noqa: BLE001 - the server may be gone; keep the rest
                    pass
                s.save_all(opts.failure_artifacts)
                print("pictures in %s" % os.path.join(opts.failure_artifacts, name))
            print("FAIL %s" % name)
        finally:
            s.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
