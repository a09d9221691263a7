"""Drives the real game from outside, as a player would: a private X server,
a working directory holding a copy of the game's data, keys sent with xdotool,
screenshots read from the server through libX11 (ImageMagick where that cannot),
and the window read back with xwininfo and xprop. Only the standard library,
libX11 and Debian command line tools are used."""

import ctypes
import fcntl
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_W, SCREEN_H = 1024, 768
GAME_W, GAME_H = 800, 600
TITLE = "Tobrin의 모험 "


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(args, env, timeout=10, check_rc=True, stdin=None):
    proc = subprocess.run(args, env=env, input=stdin, capture_output=True, timeout=timeout)
    if check_rc and proc.returncode != 0:
        raise Failure("%s failed (%d): %s" % (" ".join(args), proc.returncode,
                                              proc.stderr.decode(errors="replace").strip()))
    return proc.stdout


def wait_until(predicate, timeout, interval=0.05):
    """The first true value of `predicate`, or its last one after `timeout` s. That last
    look begins after the deadline, so a slow look (reading a picture can take seconds on
    a loaded machine) never takes the waited-for thing's time away from it."""
    end = time.monotonic() + timeout
    while True:
        late = time.monotonic() > end
        value = predicate()
        if value or late:
            return value
        time.sleep(interval)


class XServer:
    """An Xvfb of our own, so that parallel tests never see each other's windows.
    Display numbers are claimed with a lock of ours before Xvfb is asked for
    one, so that cases started together never race for the same number."""

    def __init__(self, depth=24):
        self.depth = depth
        first = 200 + os.getpid() % 500
        locks = os.path.join(tempfile.gettempdir(), "tobrin-e2e-displays")
        os.makedirs(locks, exist_ok=True)
        for number in list(range(first, 800)) + list(range(200, first)):
            lock = open(os.path.join(locks, "X%d.lock" % number), "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError:
                lock.close()
                continue
            if self._start(number):
                self.lock = lock
                break
            lock.close()
        else:
            raise Failure("no free display for Xvfb")
        self.display = ":%d" % number
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.grabber = RootGrabber.open(self.display)

    def _start(self, number):
        """Starts Xvfb on `number`; false when that display is taken by someone else."""
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_fd), "-screen", "0",
             "%dx%dx%d" % (SCREEN_W, SCREEN_H, self.depth), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd, "rb") as pipe:
            reported = pipe.readline()  # written once the server listens; empty if it died
        if reported.strip() == str(number).encode() and self.proc.poll() is None:
            return True
        self.proc.kill()
        self.proc.wait()
        return False

    def close(self):
        if self.grabber:
            self.grabber.close()  # before the server goes: libX11 ends a process that loses it
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.lock.close()

    def toplevel_windows(self):
        """(id, name) of every mapped child of the root window."""
        out = run(["xwininfo", "-root", "-children"], self.env).decode(errors="replace")
        found = []
        for line in out.splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):', line)
            if m:
                found.append((m.group(1), m.group(2) or ""))
        return found

    def is_viewable(self, wid):
        out = run(["xwininfo", "-id", wid], self.env, check_rc=False).decode(errors="replace")
        return "IsViewable" in out

    def screenshot(self):
        picture = self.grabber.grab() if self.grabber else None
        if picture:
            return picture
        return Image.from_ppm(run(["import", "-window", "root", "-depth", "8", "ppm:-"], self.env,
                                  timeout=20))


class _XImage(ctypes.Structure):
    """The leading fields of libX11's XImage, as far as a ZPixmap is read here."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


_ZPIXMAP, _ALL_PLANES, _LSB_FIRST = 2, ctypes.c_ulong(-1).value, 0
_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class RootGrabber:
    """The root window's picture read with one XGetImage over a connection kept open: a
    process start per picture (ImageMagick's import) takes a second or more on a loaded
    machine, longer than some of what a case looks for stays on the screen (a hit's red
    frame, 300 ms). grab() gives None for what it does not read (anything but 24-bit
    colour in 32-bit pixels, or a request the server refused); the caller then falls
    back to ImageMagick."""

    _lib = None

    @classmethod
    def open(cls, display):
        """A grabber on `display`, or None where libX11 cannot be loaded or connect."""
        lib = cls._load()
        handle = lib.XOpenDisplay(display.encode()) if lib else None
        return cls(lib, handle) if handle else None

    @classmethod
    def _load(cls):
        if cls._lib is None:
            try:
                lib = ctypes.CDLL("libX11.so.6")
            except OSError:
                cls._lib = False
                return None
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            lib.XDefaultRootWindow.restype = ctypes.c_ulong
            lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            lib.XGetImage.restype = ctypes.POINTER(_XImage)
            lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            # The default handler ends the process on a refused request; with this one
            # XGetImage returns nothing instead.
            cls._on_error = _X_ERROR_HANDLER(lambda display, event: 0)
            lib.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
            lib.XSetErrorHandler(cls._on_error)
            cls._lib = lib
        return cls._lib or None

    def __init__(self, lib, handle):
        self.lib, self.handle = lib, handle
        self.root = lib.XDefaultRootWindow(handle)

    def close(self):
        self.lib.XCloseDisplay(self.handle)
        self.handle = None

    def grab(self):
        image = self.lib.XGetImage(self.handle, self.root, 0, 0, SCREEN_W, SCREEN_H, _ALL_PLANES,
                                   _ZPIXMAP)
        if not image:
            return None
        try:
            return self._rgb(image.contents)
        finally:
            self.lib.XDestroyImage(image)

    @staticmethod
    def _rgb(image):
        """The RGB picture of a 32-bit ZPixmap whose channels are whole bytes; else None."""
        if image.depth != 24 or image.bits_per_pixel != 32:
            return None
        offsets = []
        for mask in (image.red_mask, image.green_mask, image.blue_mask):
            if mask not in (0xff, 0xff00, 0xff0000):
                return None
            shift = mask.bit_length() - 8
            offsets.append(shift // 8 if image.byte_order == _LSB_FIRST else 3 - shift // 8)
        width, height, stride = image.width, image.height, image.bytes_per_line
        raw = ctypes.string_at(image.data, stride * height)
        if stride != width * 4:
            raw = b"".join(raw[r * stride:r * stride + width * 4] for r in range(height))
        rgb = bytearray(width * height * 3)
        for channel, offset in enumerate(offsets):
            rgb[channel::3] = raw[offset::4]
        return Image(width, height, bytes(rgb))


class WorkDir:
    """A copy of the committed data tree, with some files replaced or removed. With
    files removed, the game runs as a copy of itself in a folder without data beside
    it: the data beside the real binary is whole, and the game would take it instead."""

    def __init__(self, source_dir, replace=None, remove=()):
        self.path = tempfile.mkdtemp(prefix="tobrin-e2e-")
        self.alone = bool(remove)
        shutil.copytree(os.path.join(source_dir, "data"), self.path, dirs_exist_ok=True)
        for rel in remove:
            os.remove(os.path.join(self.path, rel))
        for rel, content in (replace or {}).items():
            with open(os.path.join(self.path, rel), "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)

    def read(self, rel):
        with open(os.path.join(self.path, rel), "rb") as f:
            return f.read()

    def binary(self, binary):
        """The binary to run in this folder: a copy of it alone when files were removed."""
        if not self.alone:
            return binary
        folder = self.path + "-bin"
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, os.path.basename(binary))
        if not os.path.exists(copy):
            shutil.copy2(binary, copy)
        return copy

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)
        shutil.rmtree(self.path + "-bin", ignore_errors=True)


class InPlace:
    """A folder the game is started from as it stands (an unpacked package, an
    empty folder); what a case reads of the data comes from `data_dir`."""

    def __init__(self, path, data_dir):
        self.path, self.data_dir = os.path.abspath(path), data_dir

    def read(self, rel):
        with open(os.path.join(self.data_dir, rel), "rb") as f:
            return f.read()

    def close(self):
        pass


class Game:
    """The game binary running in a working directory on an X server; with
    `wine`, the Windows build run by Wine."""

    def __init__(self, binary, workdir, xserver, env=None, drop=(), wine=False):
        self.x = xserver
        self.wine = wine
        self.env = dict(xserver.env)
        self.env.update(env or {})
        for name in drop:
            self.env.pop(name, None)
        self.stderr_path = os.path.join(workdir.path, "..", os.path.basename(workdir.path) + ".err")
        self.stderr_file = open(self.stderr_path, "wb")
        if hasattr(workdir, "binary"):
            binary = workdir.binary(binary)
        command = ["wine", binary] if wine else [binary]
        self.proc = subprocess.Popen(command, cwd=workdir.path, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr_file,
                                     start_new_session=True)
        self.window = None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self.stderr_file.close()
        os.remove(self.stderr_path)

    def find_window(self, timeout=20):
        def search():
            check(self.proc.poll() is None,
                  "the game ended (%s) before its window appeared; stderr:\n%s"
                  % (self.proc.returncode, self.stderr()))
            out = run(["xdotool", "search", "--onlyvisible", "--name", "^Tobrin"], self.x.env,
                      check_rc=False)
            ids = out.split()
            return ids[0].decode() if ids else None

        self.window = wait_until(search, timeout)
        check(self.window, "no game window within %d s" % timeout)
        return self.window

    def window_info(self):
        out = run(["xwininfo", "-id", self.window], self.x.env).decode(errors="replace")
        info = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height",
                    "Border width", "Map State"):
            m = re.search(re.escape(key) + r":\s+(\S+)", out)
            info[key] = m.group(1) if m else None
        return info

    def window_title(self):
        out = run(["xprop", "-id", self.window, "_NET_WM_NAME"], self.x.env).decode()
        m = re.search(r'= "(.*)"\s*$', out, re.S)
        return m.group(1) if m else None

    def key(self, *names):
        for name in names:
            self.send("key", name)

    def keydown(self, name):
        self.send("keydown", name)

    def keyup(self, name):
        self.send("keyup", name)

    def send(self, action, name, window=None):
        """A key event sent to the window. A key that closes the window (Esc,
        Enter) destroys it between the press and the release, so xdotool's
        complaint about the window being gone is expected; whether the game
        ended is up to the case to check."""
        # Wine takes only typed keys (the X test extension), and gives them to the
        # window it made active itself: the game's, or the box in front of it.
        target = [] if self.wine else ["--window", window or self.window]
        out = subprocess.run(["xdotool", action] + target + [name],
                             env=self.x.env, capture_output=True, timeout=10)
        if out.returncode != 0 and b"BadWindow" not in out.stderr:
            raise Failure("xdotool %s %s failed: %s" % (action, name, out.stderr.decode().strip()))

    def shot(self):
        """The game's 800 x 600 picture."""
        return self.x.screenshot().crop(0, 0, GAME_W, GAME_H)

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end within %d s" % timeout)

    def running(self):
        return self.proc.poll() is None

    def dismiss_boxes(self, count, timeout=20):
        """Presses Return on `count` message boxes, one after another, and returns
        their window titles. A box is any top-level window other than the game's."""
        titles = []
        end = time.monotonic() + timeout
        while len(titles) < count:
            def box():
                shown = self.boxes_showing()
                return shown[0] if shown else None
            found = wait_until(lambda: box() or (not self.running() and "gone"),
                               max(0.1, end - time.monotonic()))
            check(found and found != "gone",
                  "expected %d message boxes, saw %d %s; stderr:\n%s"
                  % (count, len(titles), titles, self.stderr()))
            wid, name = found
            # A box can be mapped a moment before its title is set.
            if not name:
                name = wait_until(lambda: dict(self.boxes_showing()).get(wid), 1) or ""
            titles.append(name)
            shown = self.boxes_reported()
            # A box that is mapped may not be reading keys yet: press again while
            # this very box (no later one, which may reuse its id) is still up.
            for _ in range(10):
                self.send("key", "Return", window=wid)
                gone = wait_until(lambda: wid not in [w for w, _ in self.boxes_showing()], 1)
                if gone or self.boxes_reported() != shown:
                    break
            check(gone or self.boxes_reported() != shown,
                  "the box %r did not close on Return" % name)
        return titles

    def boxes_reported(self):
        """How many boxes the game has reported on standard error so far."""
        return len(re.findall(r"^\[[^\]\n]*\] ", self.stderr(), re.M))

    def boxes_showing(self):
        """(id, title) of the mapped top-level windows that are not the game's."""
        # Wine keeps a nameless 1 x 1 window of its own mapped.
        return [(wid, name) for wid, name in self.x.toplevel_windows()
                if not name.startswith("Tobrin") and not (self.wine and not name)
                and self.x.is_viewable(wid)]


class Image:
    """An RGB picture read from a binary PPM."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @staticmethod
    def from_ppm(blob):
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        check(m, "not a PPM picture")
        width, height, maxval = (int(g) for g in m.groups())
        check(maxval == 255, "unexpected PPM depth %d" % maxval)
        data = blob[m.end():m.end() + width * height * 3]
        check(len(data) == width * height * 3, "truncated PPM picture")
        return Image(width, height, data)

    def crop(self, x, y, w, h):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(self.ppm())

    def changed_fraction(self, other, tolerance=24):
        """Share of pixels whose largest channel difference exceeds `tolerance`."""
        check((self.width, self.height) == (other.width, other.height), "sizes differ")
        a, b, row = self.data, other.data, self.width * 3
        changed = 0
        for start in range(0, len(a), row):
            # Rows alike byte for byte, as most of a still scene's are, cost no pixel loop.
            if a[start:start + row] == b[start:start + row]:
                continue
            for i in range(start, start + row, 3):
                if (abs(a[i] - b[i]) > tolerance or abs(a[i + 1] - b[i + 1]) > tolerance
                        or abs(a[i + 2] - b[i + 2]) > tolerance):
                    changed += 1
        return changed / (self.width * self.height)

    def grid(self, cols, rows, channels=(0, 1)):
        """Block means of the summed channels on a cols x rows grid: a coarse
        picture that survives filtering, lighting and one-pixel offsets."""
        out = []
        for gy in range(rows):
            y0, y1 = gy * self.height // rows, (gy + 1) * self.height // rows
            for gx in range(cols):
                x0, x1 = gx * self.width // cols, (gx + 1) * self.width // cols
                total = 0
                for y in range(y0, y1):
                    row = (y * self.width) * 3
                    for c in channels:
                        total += sum(self.data[row + x0 * 3 + c:row + x1 * 3:3])
                out.append(total / max(1, (x1 - x0) * (y1 - y0)))
        return out


def correlation(a, b):
    """Pearson correlation of two equally long sequences (0 when one is flat)."""
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    sab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    saa = sum((x - ma) ** 2 for x in a)
    sbb = sum((y - mb) ** 2 for y in b)
    if saa == 0 or sbb == 0:
        return 0.0
    return sab / (saa * sbb) ** 0.5


def read_bmp(blob):
    """A 24-bit uncompressed BMP as an Image, top row first."""
    check(blob[:2] == b"BM", "not a BMP file")
    offset = int.from_bytes(blob[10:14], "little")
    width = int.from_bytes(blob[18:22], "little", signed=True)
    height = int.from_bytes(blob[22:26], "little", signed=True)
    bits = int.from_bytes(blob[28:30], "little")
    check(bits == 24 and width > 0 and height > 0, "only bottom-up 24-bit BMPs are read here")
    stride = (width * 3 + 3) & ~3
    rows = []
    for r in range(height - 1, -1, -1):
        row = blob[offset + r * stride:offset + r * stride + width * 3]
        rows.append(bytes(v for i in range(0, len(row), 3)
                          for v in (row[i + 2], row[i + 1], row[i])))
    return Image(width, height, b"".join(rows))
