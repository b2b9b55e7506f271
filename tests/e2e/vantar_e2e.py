#!/usr/bin/env python3
"""The real game end to end, on a private Xvfb, driven by xdotool as a
player would, the picture read from screenshots.

  vantar_e2e.py title GAME GLYPHS     prompt answered No, the 800x600 window in front,
                                      the title texts; mouse and arrows change nothing;
                                      Escape: status 0
  vantar_e2e.py play GAME GLYPHS      pointer kept in the window; a press: START for
                                      about a second, then the score line and the speed
                                      meter; the racket follows the mouse; the arrows
                                      move the camera; Escape: status 0
  vantar_e2e.py banner GAME GLYPHS    Escape during the START banner: status 0
  vantar_e2e.py focus GAME GLYPHS     another window in front stops the game, which
                                      sleeps and keeps its picture drawn, until the
                                      focus comes back
  vantar_e2e.py wayland GAME GLYPHS   the same game on native Wayland, under a weston
                                      nested in the Xvfb: prompt both ways, title,
                                      start, racket, focus, Escape (status 77, skipped,
                                      where weston cannot start)
  vantar_e2e.py wayland-resize GAME GLYPHS
                                      the window under weston moved and resized from
                                      its corner: the picture fitted (77 as above)
  vantar_e2e.py wayland-hidpi GAME GLYPHS
                                      weston at an output scale of 2: the window 800x600
                                      of its units, the picture filling its 1600x1200
                                      pixels, its text drawn at that size and sharp
                                      (77 as above)
  vantar_e2e.py fullscreen GAME GLYPHS [WM]
                                      prompt answered Yes under the window manager WM,
                                      or with none: the picture fills the screen,
                                      aspect kept
  vantar_e2e.py idle GAME GLYPHS      in play at full speed the main thread sleeps out
                                      most of each frame slot
  vantar_e2e.py resize GAME GLYPHS WM the window under the desktop window manager WM,
                                      resized and maximised: the picture fitted, the
                                      racket following the mouse
  vantar_e2e.py screens GAME GLYPHS
                                      DISPLAY naming the second screen of two: the
                                      prompt, the window and full screen there
  vantar_e2e.py close GAME CLOSER     closed like a window manager does: status 0
  vantar_e2e.py no-display GAME       no display named: status 1, one line on stderr
                                      saying so and what to do

GAME is run from the repository root (it reads ./data/ from there). GLYPHS
is the text_glyphs helper, which says where the game's fonts put the ink of
a text; the overlay's texts are read glyph by glyph against it.
"""
import argparse
import copy
import itertools
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

REPO_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class Failure(Exception):
    pass


class Skip(Exception):
    """What a test needs cannot run on this machine."""


# How long a test waits for what it watches: a loaded machine, a sanitized
# game or wine may take many times the usual moment (wine's game window
# took over 30 s once under load), and a wait that ends early costs nothing.
PATIENCE = 60.0


def wait_for(what, predicate, seconds=PATIENCE):
    """Polls predicate until it returns something true; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


def settled_picture(shoot, what, seconds=PATIENCE, apart=0.3):
    """The picture once it has settled: two shots `apart` seconds apart with
    no pixel changed between them. A game that stops, or redraws what a
    window uncovered, may take many frames to get there on a loaded machine."""
    deadline = time.monotonic() + seconds
    previous = shoot()
    while True:
        time.sleep(apart)
        shot = shoot()
        moved = previous.changed(shot)
        if moved == 0:
            return shot
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for %s: the picture still changed (%d pixels in %.1f s)"
                          % (what, moved, apart))
        previous = shot


def terminate(process):
    """Asks a process to end, then makes it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Xvfb:
    """A server on a free display number, reset-free (every xdotool call is a
    client; without -noreset the server resets when the last one leaves);
    `more_screens` are the sizes of its screens after the first."""

    def __init__(self, screen="1024x768", more_screens=()):
        read_end, write_end = os.pipe()
        screens = [option for number, size in enumerate((screen, *more_screens))
                   for option in ("-screen", str(number), size + "x24")]
        self.process = subprocess.Popen(
            ["Xvfb", "-noreset", "-nolisten", "tcp", "-displayfd", str(write_end), *screens],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + PATIENCE
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise Failure("Xvfb did not report its display")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb ended before reporting its display")
                number += chunk
        except Failure:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            self.env.pop(name, None)

    def stop(self):
        terminate(self.process)

    def on_screen(self, number):
        """The same server as its screen `number` is reached (":N.1")."""
        screen = copy.copy(self)
        screen.env = dict(self.env, DISPLAY="%s.%d" % (self.display, number))
        return screen

    def run(self, *command):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.strip()))
        return result.stdout

    def xdotool(self, *arguments):
        return self.run("xdotool", *arguments)

    def key_down(self, key):
        self.xdotool("keydown", key)

    def key_up(self, key):
        self.xdotool("keyup", key)

    def tree(self):
        # A window that goes while xwininfo walks the tree fails the walk
        # with BadWindow or BadDrawable: walk again.
        for _ in range(4):
            try:
                return self.run("xwininfo", "-root", "-tree")
            except Failure:
                time.sleep(0.05)
        return self.run("xwininfo", "-root", "-tree")

    def window_named(self, name):
        """The id of a top-level window titled exactly `name`, or None. Read
        from the window tree: xdotool's search does not see SDL's message box."""
        match = re.search(r"^\s*(0x[0-9a-f]+) \"%s\":" % re.escape(name), self.tree(), re.M)
        return match.group(1) if match else None

    def viewable_window_named(self, name):
        window = self.window_named(name)
        if window and "IsViewable" in self.run("xwininfo", "-id", window):
            return window
        return None

    def size(self, window):
        info = self.run("xwininfo", "-id", window)
        width = int(re.search(r"^\s*Width: (\d+)", info, re.M).group(1))
        height = int(re.search(r"^\s*Height: (\d+)", info, re.M).group(1))
        return width, height

    def focus(self):
        return int(self.xdotool("getwindowfocus").strip())

    def root(self):
        return re.search(r"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root")).group(1)


class Game:
    def __init__(self, display, game, workdir, cwd=REPO_ROOT, options=()):
        """Runs the game on `display` (an Xvfb, or the environment of another
        display server)."""
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        env = display if isinstance(display, dict) else display.env
        with open(self.stderr_path, "w") as errors:
            self.process = subprocess.Popen([game, *options], cwd=cwd, env=env,
                                            stdout=subprocess.DEVNULL, stderr=errors)

    def wait(self, what, seconds=PATIENCE):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not end after " + what)

    def stderr(self):
        with open(self.stderr_path) as errors:
            return errors.read()

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class GameOnXvfb:
    """A private Xvfb (of `screen`), a window manager on it if one is named,
    and the game on it, for a `with` block; on the way out, however it
    ends, the game, the other processes handed to `keep`, the manager and
    the server are ended, in that order. `start` runs the game again on the
    same server (a replay after a recording)."""

    def __init__(self, game, workdir, screen="1024x768", manager=None, options=(), env=None, cwd=REPO_ROOT,
                 start=True):
        self.path, self.workdir, self.cwd = game, workdir, cwd
        self.xvfb = Xvfb(screen)
        self.game = self.manager = None
        self.others = []
        try:
            self.env = dict(self.xvfb.env, **(env or {}))
            if manager:
                self.manager = start_window_manager(self.xvfb, manager)
            if start:
                self.start(options)
        except BaseException:
            self.stop()
            raise

    def start(self, options=(), cwd=None):
        if self.game:
            self.game.stop()
        self.game = Game(self.env, self.path, self.workdir, cwd=cwd or self.cwd, options=options)
        return self.game

    def keep(self, process):
        self.others.append(process)
        return process

    def stop(self):
        if self.game:
            self.game.stop()
        for process in self.others:
            end_process(process)
        end_process(self.manager)
        self.xvfb.stop()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


class CannotStart(Exception):
    """The display server of a test does not run on this machine."""


class Weston:
    """A Wayland desktop nested in an Xvfb: weston on its X11 backend, whose
    seat is the X server's keyboard and mouse (xdotool drives them into
    weston's window), with a runtime folder and socket of its own and the
    debug interface that lets weston-screenshooter take pictures. No panel,
    a magenta background to tell windows from the desktop. Its GL renderer:
    weston 10's pixman one brightens the game's picture, wrapping over at
    white."""

    BACKGROUND = (255, 0, 255)
    SOCKET = "vantar-test"

    def __init__(self, xvfb, workdir, scale=1):
        self.xvfb = xvfb
        runtime = os.path.join(workdir, "runtime")
        os.mkdir(runtime, 0o700)
        self.shots = os.path.join(workdir, "shots")
        os.mkdir(self.shots)
        config = os.path.join(workdir, "weston.ini")
        with open(config, "w") as ini:
            ini.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-color=0xffff00ff\n"
                      "animation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n")
        self.log = os.path.join(workdir, "weston.log")
        width, height = self.width, self.height = xvfb.size(xvfb.root())
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + self.SOCKET, "--debug",
             "--width=%d" % (width // scale), "--height=%d" % (height // scale), "--scale=%d" % scale,
             "--config=" + config, "--log=" + self.log],
            env=dict(xvfb.env, XDG_RUNTIME_DIR=runtime), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Its clients see only weston: the X server under it is not theirs.
        # Nor decorations, which libdecor draws where its plugin is
        # installed: the window is the game's picture alone.
        no_plugins = os.path.join(workdir, "no-decorations")
        os.mkdir(no_plugins)
        self.env = dict(xvfb.env, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=self.SOCKET, NO_AT_BRIDGE="1",
                        LIBDECOR_PLUGIN_DIR=no_plugins)
        del self.env["DISPLAY"]
        try:
            wait_for("weston's desktop", self.desktop_shown)
            # Its keyboard is what the X server gives weston's window.
            xvfb.xdotool("windowfocus", "--sync", xvfb.window_named("Weston Compositor - screen0"))
        except BaseException:
            self.stop()
            raise

    def desktop_shown(self):
        if self.process.poll() is not None:
            try:
                with open(self.log) as log:
                    lines = log.read().strip().splitlines()
            except OSError:
                lines = []
            raise CannotStart("weston ended at start-up with status %d: %s"
                              % (self.process.returncode, lines[-1] if lines else "no log"))
        if not os.path.exists(os.path.join(self.env["XDG_RUNTIME_DIR"], self.SOCKET)):
            return False
        try:
            shot = self.screenshot()
            # A corner away from the pointer, which starts at the top left
            # or in the middle.
            return near(shot.at(shot.width - 1, shot.height - 1), self.BACKGROUND, 8)
        except Failure:
            return False

    def stop(self):
        terminate(self.process)

    def screenshot(self):
        """The whole output, as weston composes it."""
        for name in os.listdir(self.shots):
            os.remove(os.path.join(self.shots, name))
        result = subprocess.run(["weston-screenshooter"], cwd=self.shots, env=self.env, capture_output=True,
                                text=True, timeout=10)
        files = sorted(os.listdir(self.shots))
        if result.returncode != 0 or not files:
            raise Failure("weston-screenshooter failed: %s" % result.stderr.strip())
        converted = subprocess.run(["convert", os.path.join(self.shots, files[0]), "-depth", "8", "ppm:-"],
                                   capture_output=True, timeout=10)
        if converted.returncode != 0:
            raise Failure("convert failed: %s" % converted.stderr.decode().strip())
        LAST_SCREENSHOT[0] = converted.stdout
        return Picture(converted.stdout)

    def windows(self, shot, step=8):
        """The box around what covers the desktop, read on a grid; None when
        nothing (but at most the pointer) does."""
        points = [(x, y) for y in range(0, shot.height, step) for x in range(0, shot.width, step)
                  if not near(shot.at(x, y), self.BACKGROUND, 8)]
        if len(points) < 40:
            return None
        xs, ys = [x for x, _ in points], [y for _, y in points]
        return min(xs), min(ys), max(xs), max(ys)

    def point_at(self, x, y):
        """Puts weston's pointer on (x, y). Weston moves it by the X pointer's
        movements alone: into the top left corner from wherever it is, then
        from there."""
        for place in ((self.width - 1, self.height - 1), (0, 0), (x, y)):
            self.xvfb.xdotool("mousemove", "--sync", str(place[0]), str(place[1]))
            time.sleep(0.1)

    def answer_prompt(self, key):
        """Waits for the screen-mode prompt (the only window yet, it has the
        keyboard) and answers it with `key`."""
        box = wait_for("the screen-mode prompt (zenity shows it on Wayland)",
                       lambda: self.windows(self.screenshot()))
        # A key that comes before the box has put the keyboard on its first
        # button (and drawn it so) closes it with no answer.
        settled_picture(self.screenshot, "the screen-mode prompt to settle", apart=0.5)
        self.xvfb.xdotool("key", key)
        wait_for("the prompt to close", lambda: self.windows(self.screenshot()) != box)

    def game_window(self):
        """The left, top, width and height of the one window on the desktop,
        read along its middle lines; None before it shows."""
        shot = self.screenshot()
        if not self.windows(shot):
            return None

        def edge(points):
            return next((i for i, point in enumerate(points) if not near(shot.at(*point), self.BACKGROUND, 8)), None)
        x = shot.width // 2
        top = edge([(x, y) for y in range(shot.height)])
        bottom = shot.height - edge([(x, y) for y in reversed(range(shot.height))])
        y = (top + bottom) // 2
        left = edge([(x, y) for x in range(shot.width)])
        right = shot.width - edge([(x, y) for x in reversed(range(shot.width))])
        return left, top, right - left, bottom - top


def answer_prompt(xvfb, key):
    """Finds the screen-mode box, gives it the keyboard (under a bare server
    it does not take it by itself) and answers with `key`."""
    # Named before it is mapped: only a box on the screen takes the focus.
    box = wait_for("the screen-mode prompt", lambda: xvfb.viewable_window_named("screen mode"))
    xvfb.xdotool("windowfocus", "--sync", box)
    xvfb.xdotool("key", key)
    wait_for("the prompt to close", lambda: xvfb.window_named("screen mode") is None)


def open_game_window(xvfb):
    """The prompt answered No (a window), the game window that follows."""
    answer_prompt(xvfb, "Escape")
    window = wait_for("the game window", lambda: xvfb.viewable_window_named("vantar"))
    size = xvfb.size(window)
    if size != (800, 600):
        raise Failure("the game window is %dx%d, not 800x600" % size)
    return window


class Picture:
    """A screenshot as rows of RGB bytes."""

    def __init__(self, data):
        # Binary PPM: P6, width, height, 255, then the pixels.
        fields = data.split(maxsplit=4)
        if fields[0] != b"P6":
            raise Failure("a screenshot is not a PPM picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4] if len(fields) > 4 else b""

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def crop(self, left, top, width, height):
        part = Picture(b"P6 %d %d 255\n" % (width, height))
        part.pixels = b"".join(self.pixels[((top + y) * self.width + left) * 3:((top + y) * self.width + left + width) * 3]
                               for y in range(height))
        return part

    def changed(self, other, at_least=24, leaving_out=None):
        """Pixels whose largest channel change is at least `at_least`, those
        in the box `leaving_out` (left, top, right, bottom) not counted."""
        count = 0
        a, b = self.pixels, other.pixels
        for i in range(0, min(len(a), len(b)), 3):
            if (abs(a[i] - b[i]) >= at_least or abs(a[i + 1] - b[i + 1]) >= at_least
                    or abs(a[i + 2] - b[i + 2]) >= at_least):
                count += 1
        if leaving_out:
            left, top, right, bottom = leaving_out
            count -= self.crop(left, top, right - left, bottom - top).changed(
                other.crop(left, top, right - left, bottom - top), at_least)
        return count

    def save(self, path):
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (self.width, self.height) + self.pixels)

    def count(self, left, top, right, bottom, predicate):
        return sum(1 for y in range(top, bottom) for x in range(left, right) if predicate(self.at(x, y)))

    def mean_brightness(self, left, top, right, bottom):
        total = 0
        for y in range(top, bottom):
            for x in range(left, right):
                total += sum(self.at(x, y))
        return total / (3.0 * 255 * (right - left) * (bottom - top))


def screenshot(xvfb, width=800, height=600, left=0, top=0):
    """The screen's part at (left, top) of that size."""
    result = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, left, top),
                             "+repage", "-depth", "8", "ppm:-"],
                            env=xvfb.env, capture_output=True, timeout=10)
    if result.returncode != 0:
        raise Failure("import failed: %s" % result.stderr.decode().strip())
    LAST_SCREENSHOT[0] = result.stdout
    return Picture(result.stdout)


# The last screenshot, kept with the files of a failed run.
LAST_SCREENSHOT = [None]


def near(colour, ink, tolerance):
    return all(abs(c - i) <= tolerance for c, i in zip(colour, ink))


class Texts:
    """Reads overlay texts off a screenshot: the glyph helper says where the
    game's fonts put each glyph's ink; a glyph is read when nearly all of its
    solid ink has the text's colour and nearly none of the clear space does."""

    def __init__(self, glyphs_tool):
        self.tool = glyphs_tool
        self.layouts = {}

    def layout(self, text, height, align, left, top, right, scale=1):
        """Where the text's glyphs lie; at a `scale` above 1 in the pixels of
        a picture drawn at that scale, the face rasterised at its size."""
        key = (text, height, align, left, top, right, scale)
        if key not in self.layouts:
            out = subprocess.run([self.tool, str(height), align, str(left), str(top), str(right), text]
                                 + ([str(scale)] if scale != 1 else []),
                                 capture_output=True, text=True, timeout=10)
            if out.returncode != 0:
                raise Failure("text_glyphs failed: " + out.stderr.strip())
            glyphs = []
            lines = out.stdout.splitlines()
            i = 0
            while i < len(lines):
                _, name, x, y, w, h = lines[i].split(" ")
                x, y, w, h = int(x), int(y), int(w), int(h)
                rows = [[int(v) for v in line.split()] for line in lines[i + 1:i + 1 + h]]
                glyphs.append((name, x, y, w, h, rows))
                i += 1 + h
            if not glyphs:
                raise Failure("no ink laid out for %r" % text)
            self.layouts[key] = glyphs
        return self.layouts[key]

    def misread(self, picture, text, height, align, left, top, right, ink, tolerance=40, scale=1):
        """None when the picture shows `text` there, else the first glyph that is not shown."""
        for name, gx, gy, w, h, rows in self.layout(text, height, align, left, top, right, scale):
            solid = solid_hits = clear = clear_hits = 0
            for row in range(h):
                for column in range(w):
                    x, y = gx + column, gy + row
                    if not (0 <= x < picture.width and 0 <= y < picture.height):
                        continue
                    value = rows[row][column]
                    if value >= 160:
                        # Over black a pixel of coverage c shows c/255 of the ink.
                        solid += 1
                        solid_hits += near(picture.at(x, y), ink, tolerance + 255 - value)
                    elif all(rows[r][c] < 24 for r in range(max(row - 1, 0), min(row + 2, h))
                             for c in range(max(column - 1, 0), min(column + 2, w))):
                        clear += 1
                        clear_hits += not near(picture.at(x, y), ink, tolerance)
            if solid == 0 or solid_hits < 0.85 * solid or clear_hits < 0.95 * clear:
                return "%r of %r at %d,%d (ink %d/%d, clear %d/%d)" % (
                    name, text, gx, gy, solid_hits, solid, clear_hits, clear)
        return None


GREEN = (0, 255, 0)
TITLE_BLUE = (100, 200, 255)
WHITE = (255, 255, 255)
METER_GREY = (160, 160, 160)  # white at alpha 160 over the black sky

# Every text of the title screen, where the overlay puts it.
TITLE_TEXTS = [
    ("VANTAR", 60, "left", 10, 10, 800, TITLE_BLUE),
    ("version 0.8", 20, "left", 10, 70, 800, TITLE_BLUE),
    ("Press left button when ready", 20, "right", 0, 50, 790, GREEN),
    ("(c) 2026 VANTAR developers - move the mouse to play", 20, "right", 0, 570, 790, WHITE),
]
SCORE_LINE = ("PLAYER 0 - 0 COMPUTER", 20, "left", 10, 10, 800, GREEN)
SPEED_LINE = ("processing speed 100%", 20, "right", 0, 10, 790, METER_GREY)
# Where the speed meter's reading goes, whatever it reads.
METER_BOX = (540, 0, 800, 40)
START_BANNER = ("START", 60, "centre", 0, 260, 800, WHITE)


def read_text(texts, picture, entry, scale=1):
    text, height, align, left, top, right, ink = entry
    return texts.misread(picture, text, height, align, left, top, right, ink, scale=scale)


def shows(texts, picture, entry):
    return read_text(texts, picture, entry) is None


def start_game(session):
    """The prompt answered No; the game window, once it has the keyboard."""
    window = open_game_window(session.xvfb)
    # The window comes to the front with the keyboard by itself.
    wait_for("the game window to take the keyboard", lambda: session.xvfb.focus() == int(window, 16))
    return window


def press_left_button(xvfb, until=None, what="the game to see the press", seconds=PATIENCE):
    """A player's click. Held until `until` says the game saw it (a game
    slowed by a loaded machine reads the button once a frame, and a short
    click falls between two), else for a tenth of a second, as a player's is."""
    xvfb.xdotool("mousedown", "1")
    try:
        if until:
            wait_for(what, until, seconds)
        else:
            time.sleep(0.1)
    finally:
        xvfb.xdotool("mouseup", "1")


def shot_showing(shoot, texts, entry):
    """A function that takes a shot and returns it when it shows `entry`."""
    return lambda: (lambda shot: shot if shows(texts, shot, entry) else None)(shoot())


def escape(xvfb, game, where):
    xvfb.xdotool("key", "Escape")
    status = game.wait("Escape " + where)
    if status != 0:
        raise Failure("Escape %s ended the game with status %d: %s" % (where, status, game.stderr()))


def traced_ticks(trace):
    """The ticks the game has traced so far (each as it ends)."""
    if not os.path.exists(trace):
        return []
    with open(trace, "rb") as f:
        lines = f.read().decode().split("\n")[:-1]
    return [line.split() for line in lines if not line.startswith("sound ")]


TICKS_PER_SECOND = 50
# The speed meter's reading may differ from the pace the trace shows over
# about the same second by this many points (the two seconds are not quite
# the same, and a screenshot holds up the X server).
METER_SLACK = 15


def meter_line(percent):
    return ("processing speed %d%%" % percent,) + SPEED_LINE[1:]


def wait_for_play(shoot, texts, trace=None):
    """Waits for the play screen with its score line at 0 - 0. With the
    game's `trace`, the speed meter must read the pace the game keeps, in
    ticks against time over the second and a bit before the shot (taken
    then without other shots, which hold up the X server): 100% where the
    machine lets the game run at full speed, less where it does not."""
    if not trace:
        return wait_for("the play screen with its score line at 0 - 0", shot_showing(shoot, texts, SCORE_LINE))
    seen = []

    def shown():
        start, ticks_before = time.monotonic(), len(traced_ticks(trace))
        time.sleep(1.3)
        pace = (len(traced_ticks(trace)) - ticks_before) / (time.monotonic() - start) * 100.0 / TICKS_PER_SECOND
        shot = shoot()
        if not shows(texts, shot, SCORE_LINE):
            return None
        near_pace = sorted(range(1, 101), key=lambda percent: abs(percent - pace))
        reading = next((percent for percent in near_pace[:2 * METER_SLACK + 1] if shows(texts, shot, meter_line(percent))),
                       None)
        seen.append("%.0f%%" % pace)
        return shot if reading is not None else None
    try:
        return wait_for("the play screen with its score line at 0 - 0 and the speed meter at the game's pace", shown)
    except Failure as failure:
        raise Failure("%s (the pace in the trace: %s)" % (failure, ", ".join(seen[-5:])))


def racket_centre(picture, fitted=(1.0, 0, 0)):
    """The centre of the player's racket: the red of its texture in the lower
    part of the play picture (the computer's racket stays beyond the middle),
    in the shot's pixels; `fitted` is the play picture's scale and left and
    top edges in it."""
    scale, left, top = fitted
    xs = ys = n = 0
    for y in range(int(top + 340 * scale), int(top + 600 * scale)):
        for x in range(int(left), int(left + 800 * scale)):
            r, g, b = picture.at(x, y)
            if r > 150 and g < 80 and b < 80:
                xs += x
                ys += y
                n += 1
    if n < 200 * scale * scale:
        raise Failure("no racket in the lower picture (%d red pixels)" % n)
    return xs / n, ys / n


def racket_at_rest(shoot, fitted=(1.0, 0, 0)):
    """The racket's centre once it has stopped: the same in two shots in a row."""
    previous = [racket_centre(shoot(), fitted)]

    def still():
        centre = racket_centre(shoot(), fitted)
        resting = abs(centre[0] - previous[0][0]) < 1 and abs(centre[1] - previous[0][1]) < 1
        previous[0] = centre
        return centre if resting else None
    return wait_for("the racket to come to rest", still)


def racket_follows_mouse(xvfb, shoot, shot, fitted=(1.0, 0, 0), again=None):
    """The mouse moved right, left and up: the racket follows it on the
    screen, from where it is in `shot`, by as many of the screen's pixels
    as in the 800x600 window whatever the picture's scale (`fitted`, as
    racket_centre takes it). With `again` (seconds), a movement the racket
    has not followed by then is made once more."""
    x0, y0 = racket_centre(shot, fitted)
    for dx, dy, what in ((80, 0, "right"), (-160, 0, "left"), (0, -40, "up")):
        xvfb.xdotool("mousemove_relative", "--", str(dx), str(dy))
        sent = [time.monotonic()]
        # A game slowed by a loaded machine (wine's most of all) may show
        # the movement many frames later: the racket must get there.
        moved = [None]

        def went():
            x1, y1 = moved[0] = racket_centre(shoot(), fitted)
            if again and time.monotonic() - sent[0] > again:
                xvfb.xdotool("mousemove_relative", "--", str(dx), str(dy))
                sent[0] = time.monotonic()
            return {"right": x1 - x0, "left": x0 - x1, "up": y0 - y1}[what] >= 15
        try:
            wait_for("the racket to follow the mouse " + what, went)
        except Failure:
            x1, y1 = moved[0]
            step = {"right": x1 - x0, "left": x0 - x1, "up": y0 - y1}[what]
            raise Failure("moving the mouse %s moved the racket by %.1f pixels that way "
                          "(from %.0f,%.0f to %.0f,%.0f)" % (what, step, x0, y0, x1, y1))
        # The next movement starts from where the racket comes to rest.
        x0, y0 = racket_at_rest(shoot, fitted)


def far_edge(picture):
    """The row of the table's far edge: the first lit pixel from the top
    below the texts, the median over columns either side of the far goal."""
    rows = []
    for x in (280, 300, 320, 480, 500, 520):
        y = 40
        while y < 599 and sum(picture.at(x, y)) < 120:
            y += 1
        rows.append(y)
    return sorted(rows)[len(rows) // 2]


def table_width(picture, y=300):
    return sum(1 for x in range(800) if sum(picture.at(x, y)) > 180)


def hold_key_moves(keyboard, shoot, key, measure, sign, what, least=8):
    """Holds `key` (on `keyboard`, which has key_down and key_up) until the
    camera has moved `measure` by `least` the way `sign` says (a loaded game
    reads fewer frames of a held key in a given time), then lets go."""
    before = measure(shoot())
    after = [before]

    def moved():
        after[0] = measure(shoot())
        return sign * (after[0] - before) >= least
    keyboard.key_down(key)
    try:
        wait_for("holding %s to move the %s" % (key, what), moved)
    except Failure:
        raise Failure("holding %s moved the %s from %d to %d" % (key, what, before, after[0]))
    finally:
        keyboard.key_up(key)


def title(arguments, workdir):
    """The title screen: its texts where the overlay puts them, no score line
    nor speed meter; the mouse and the arrow keys change nothing there;
    Escape ends the game with status 0."""
    texts = Texts(arguments.glyphs)
    with GameOnXvfb(arguments.game, workdir) as session:
        xvfb = session.xvfb
        start_game(session)
        wait_for("the title screen", shot_showing(lambda: screenshot(xvfb), texts, TITLE_TEXTS[0]))
        first = settled_picture(lambda: screenshot(xvfb), "the title screen to settle")
        for entry in TITLE_TEXTS:
            wrong = read_text(texts, first, entry)
            if wrong:
                raise Failure("the title screen does not show " + wrong)
        green = first.count(10, 10, 230, 30, lambda c: near(c, GREEN, 60))
        meter = first.count(560, 10, 790, 30, lambda c: sum(c) > 150)
        if green or meter:
            raise Failure("the title screen shows a score line (%d green pixels) or a speed meter (%d lit pixels)"
                          % (green, meter))

        # A player's mouse movement and held arrow keys do nothing here.
        for dx, dy in ((120, 0), (-240, 60), (0, -120)):
            xvfb.xdotool("mousemove_relative", "--", str(dx), str(dy))
            time.sleep(0.1)
        for key in ("Up", "Left", "Down", "Right"):
            xvfb.xdotool("keydown", key)
            time.sleep(0.3)
            xvfb.xdotool("keyup", key)
        later = settled_picture(lambda: screenshot(xvfb), "the title screen to settle after the mouse and the keys")
        moved = first.changed(later)
        if moved > 40:
            raise Failure("the mouse or the arrow keys changed %d pixels of the title screen" % moved)
        escape(xvfb, session.game, "from the title screen")


def play(arguments, workdir):
    """A press starts the START banner for about a second, then play with the
    score line and the speed meter; the mouse moves the player's racket the
    way it moved; the arrow keys move the camera; Escape ends with status 0."""
    texts = Texts(arguments.glyphs)
    trace = os.path.join(workdir, "play.trace")
    with GameOnXvfb(arguments.game, workdir, options=["--trace", trace]) as session:
        xvfb = session.xvfb

        def shoot():
            return screenshot(xvfb)
        start_game(session)
        wait_for("the title screen", shot_showing(shoot, texts, TITLE_TEXTS[0]))
        # The mouse is read relative and the pointer kept in the window.
        xvfb.xdotool("mousemove", "1000", "700")
        location = xvfb.xdotool("getmouselocation", "--shell")
        x = int(re.search(r"^X=(\d+)", location, re.M).group(1))
        y = int(re.search(r"^Y=(\d+)", location, re.M).group(1))
        if x >= 800 or y >= 600:
            raise Failure("the pointer left the game window, to %d, %d" % (x, y))

        xvfb.xdotool("mousemove", "--sync", "400", "300")
        pressed = time.monotonic()
        banner = [None]

        def banner_shown():
            banner[0] = shot_showing(shoot, texts, START_BANNER)()
            return banner[0]
        press_left_button(xvfb, until=banner_shown, what="the START banner")
        banner = banner[0]
        # The band darkens the table across the whole width behind the text.
        inside = banner.mean_brightness(0, 264, 200, 316) + banner.mean_brightness(600, 264, 800, 316)
        outside = banner.mean_brightness(0, 236, 200, 256) + banner.mean_brightness(600, 324, 800, 344)
        if not inside < 0.8 * outside:
            raise Failure("no dark band behind START (brightness %.3f inside, %.3f around)" % (inside, outside))
        if shows(texts, banner, SCORE_LINE):
            raise Failure("the score line shows during the START banner")

        wait_for("the START banner to go", lambda: not shows(texts, shoot(), START_BANNER))
        shown = time.monotonic() - pressed
        # 50 ticks, as the trace counts them; on the screen at least about a
        # second, the game never running faster than 50 ticks a second (a
        # loaded machine makes it longer, the ticks the same).
        phases = [tick[3] for tick in traced_ticks(trace)]
        banner_ticks = phases.count("1")
        if banner_ticks != 50:
            raise Failure("the START banner lasted %d ticks, not 50" % banner_ticks)
        if shown < 0.8:
            raise Failure("the START banner lasted %.2f s, not about a second" % shown)
        shot = wait_for_play(shoot, texts, trace)
        if shows(texts, shot, START_BANNER):
            raise Failure("START still shows in play")

        racket_follows_mouse(xvfb, shoot, shot)

        # The arrow keys: Up raises the camera (the far edge climbs the
        # screen), Down lowers it; Left brings it nearer (the table widens),
        # Right takes it away.
        for key, measure, sign, what in (("Up", far_edge, -1, "far edge row"), ("Down", far_edge, +1, "far edge row"),
                                         ("Left", table_width, +1, "table width"),
                                         ("Right", table_width, -1, "table width")):
            hold_key_moves(xvfb, shoot, key, measure, sign, what)

        if session.game.process.poll() is not None:
            raise Failure("the game ended in play, status %d" % session.game.process.returncode)
        escape(xvfb, session.game, "in play")


def banner(arguments, workdir):
    """Escape during the START banner ends the game with status 0."""
    texts = Texts(arguments.glyphs)
    with GameOnXvfb(arguments.game, workdir) as session:
        xvfb = session.xvfb
        start_game(session)
        wait_for("the title screen", lambda: shows(texts, screenshot(xvfb), TITLE_TEXTS[0]))
        press_left_button(xvfb, until=lambda: shows(texts, screenshot(xvfb), START_BANNER), what="the START banner")
        escape(xvfb, session.game, "during the START banner")


def strike_disk(xvfb, shoot):
    """Strikes the disk up the table, so that the picture moves."""
    xvfb.xdotool("mousemove_relative", "--", "0", "-120")

    def picture_moves():
        first = shoot()
        time.sleep(0.1)
        return first.changed(shoot()) > 100
    wait_for("the struck disk to move the picture", picture_moves)


def cpu_seconds(process, main_thread=False):
    """The processor time the process has used so far, all its threads or
    its main thread alone."""
    path = "/proc/%d/task/%d/stat" % (process.pid, process.pid) if main_thread else "/proc/%d/stat" % process.pid
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields, counted from the state (3rd).
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_busy(game, seconds):
    """The share of one processor the game uses over `seconds`."""
    before = cpu_seconds(game.process)
    time.sleep(seconds)
    return (cpu_seconds(game.process) - before) / seconds


def stands_still_in_background(game, shoot, lose_focus, regain_focus, while_still=None, goes_on=None):
    """The focus lost while the disk slides: the picture freezes and stays
    drawn, the game sleeps (under 0.1 s of processor time in 2 s); the focus
    back, the picture moves again (or what `goes_on` checks shows)."""
    lose_focus()
    # The window system tells the game a moment later, and a loaded game
    # finishes the frames it has begun: the 2 s are counted from the
    # picture's standing still.
    frozen = settled_picture(shoot, "the picture to stand still without the focus")
    used = 2.0 * cpu_busy(game, 2.0)
    still = shoot()
    if frozen.changed(still) > 10:
        raise Failure("the game went on drawing without the focus (%d pixels changed)" % frozen.changed(still))
    if used >= 0.1:
        raise Failure("the game used %.2f s of processor time in 2 s in the background" % used)
    if while_still:
        while_still(still)
    regain_focus()
    if goes_on:
        goes_on()
    else:
        wait_for("the picture to move again", lambda: still.changed(shoot()) > 100)
    if game.process.poll() is not None:
        raise Failure("the game ended, status %d" % game.process.returncode)


def idle(arguments, workdir):
    """In play, at full speed, the main thread's processor time over three
    seconds is under 30% of them: the frame wait sleeps most of its slot.
    Its own work takes under a tenth (the software renderer's threads do the
    drawing); spinning the whole slot kept it busy well over half the time,
    on a loaded machine too, where the spin is cut off by other threads."""
    texts = Texts(arguments.glyphs)
    with GameOnXvfb(arguments.game, workdir) as session:
        xvfb, game = session.xvfb, session.game

        def shoot():
            return screenshot(xvfb)
        start_game(session)
        wait_for("the title screen", lambda: shows(texts, shoot(), TITLE_TEXTS[0]))
        press_left_button(xvfb, until=lambda: shows(texts, shoot(), START_BANNER), what="the START banner")
        wait_for_play(shoot, texts)
        before, began = cpu_seconds(game.process, main_thread=True), time.monotonic()
        for step in range(6):
            xvfb.xdotool("mousemove_relative", "--", "20" if step % 2 else "-20", "0")
            time.sleep(0.5)
        busy = (cpu_seconds(game.process, main_thread=True) - before) / (time.monotonic() - began)
        if busy >= 0.3:
            raise Failure("in play the main thread was busy %.0f%% of the time" % (100 * busy))
        escape(xvfb, game, "in play")


def open_other_window(xvfb):
    """Another program's small window, beside the game's."""
    return subprocess.Popen(["xmessage", "-title", "other window", "-geometry", "+820+620", "other window"],
                            env=xvfb.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def focus_other_window(xvfb):
    """Gives the other window the keyboard: the game loses the focus."""
    box = wait_for("the other window", lambda: xvfb.viewable_window_named("other window"))
    xvfb.xdotool("windowfocus", "--sync", box)


def start_window_manager(xvfb, manager, options=("-use_titlebar", "no", "-use_cursor", "no")):
    """A window manager on the server (by default matchbox, with its
    options), once it has said that it manages the screen."""
    process = subprocess.Popen([manager, *options],
                               env=xvfb.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK" in xvfb.run("xprop", "-root"))
    return process


def end_process(process):
    if process and process.poll() is None:
        process.kill()
        process.wait()


def window_at(xvfb, window, x, y):
    """Moves a window and waits until the server has it there."""
    xvfb.xdotool("windowmove", "--sync", window, str(x), str(y))
    wait_for("the other window at %d,%d" % (x, y),
             lambda: re.search(r"Absolute upper-left X:\s+%d\s+Absolute upper-left Y:\s+%d\b" % (x, y),
                               xvfb.run("xwininfo", "-id", window)))


def focus(arguments, workdir):
    """Another window taking the focus stops the game (the picture freezes
    while the disk was sliding) and the game sleeps; a window moved over the
    standing game and away again leaves its picture whole; it goes on when
    the focus comes back."""
    texts = Texts(arguments.glyphs)
    with GameOnXvfb(arguments.game, workdir) as session:
        xvfb = session.xvfb

        def shoot():
            return screenshot(xvfb)
        window = start_game(session)
        wait_for("the title screen", lambda: shows(texts, shoot(), TITLE_TEXTS[0]))
        press_left_button(xvfb, until=lambda: shows(texts, shoot(), START_BANNER), what="the START banner")
        wait_for_play(shoot, texts)
        strike_disk(xvfb, shoot)

        session.keep(open_other_window(xvfb))
        box = wait_for("the other window", lambda: xvfb.viewable_window_named("other window"))

        def uncover(still):
            # Without a compositor the part of the game a window covered is
            # gone once it moves away, until the game draws it again. Its
            # speed meter may read another count there than the last frame
            # showed: the game counts a frame after drawing it.
            window_at(xvfb, box, 200, 150)
            window_at(xvfb, box, 820, 620)
            shot = [None]

            def whole():
                shot[0] = shoot()
                return still.changed(shot[0], leaving_out=METER_BOX) <= 10
            try:
                wait_for("the standing game to draw again where a window uncovered it", whole)
            except Failure:
                still.save(os.path.join(workdir, "still.ppm"))
                raise Failure("the standing game did not draw again where a window uncovered it "
                              "(%d pixels changed)" % still.changed(shot[0], leaving_out=METER_BOX))

        stands_still_in_background(session.game, shoot, lambda: focus_other_window(xvfb),
                                   lambda: xvfb.xdotool("windowfocus", "--sync", window), uncover)
        escape(xvfb, session.game, "after the focus came back")


def ink_box(picture, ink, left, top, right, bottom, tolerance=60):
    """The bounding box of the pixels near the ink colour in a region."""
    xs, ys = [], []
    for y in range(max(top, 0), min(bottom, picture.height)):
        for x in range(max(left, 0), min(right, picture.width)):
            if near(picture.at(x, y), ink, tolerance):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def laid_out_box(texts, entry, scale=1):
    """The bounding box of a text's solid ink in the 800x600 picture (or
    one drawn at `scale`)."""
    text, height, align, left, top, right, _ = entry
    xs, ys = [], []
    for _, gx, gy, w, h, rows in texts.layout(text, height, align, left, top, right, scale):
        for row in range(h):
            for column in range(w):
                if rows[row][column] >= 128:
                    xs.append(gx + column)
                    ys.append(gy + row)
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def scaled_picture(width, height):
    """The scale and the left and top edges of the 800x600 picture fitted
    into a screen with its aspect kept."""
    scale = min(width / 800.0, height / 600.0)
    return scale, (width - 800 * scale) / 2, (height - 600 * scale) / 2


def misplaced_scaled_title(texts, shot):
    """None when the title's name and bottom line are where the full-screen
    picture puts them, scaled, else what is wrong."""
    scale, left, top = scaled_picture(shot.width, shot.height)
    for entry in (TITLE_TEXTS[0], TITLE_TEXTS[3]):
        box = laid_out_box(texts, entry)
        expected = tuple(round(v) for v in (left + box[0] * scale, top + box[1] * scale,
                                            left + box[2] * scale, top + box[3] * scale))
        margin = 12
        found = ink_box(shot, entry[6], expected[0] - margin, expected[1] - margin,
                        expected[2] + margin, expected[3] + margin)
        if not found or max(abs(a - b) for a, b in zip(found, expected)) > 4:
            return "%r at %s, not %s" % (entry[0], found, expected)
    return None


def blurred_share(shot, box, ink):
    """Of the pixels a text inks in `box` of the shot (over black), the share
    that are neither clear nor the ink: the blur along its glyphs' edges."""
    left, top, right, bottom = box
    norm = float(sum(c * c for c in ink))
    inked = soft = 0
    for y in range(top, bottom):
        for x in range(left, right):
            share = sum(a * b for a, b in zip(shot.at(x, y), ink)) / norm
            if share >= 0.1:
                inked += 1
                soft += share <= 0.9
    return soft / inked if inked else 1.0


def through_half_size(shot, box):
    """The part `box` (even edges) of a picture drawn at scale 2 as the same
    frame drawn at half the size and filtered up to it would show it: each
    2x2 block averaged, then scaled up again with linear filtering."""
    left, top, right, bottom = box
    w, h = (right - left) // 2, (bottom - top) // 2
    small = [[[sum(shot.at(left + 2 * x + dx, top + 2 * y + dy)[c] for dx in (0, 1) for dy in (0, 1)) / 4.0
               for c in range(3)] for x in range(w)] for y in range(h)]
    rows = []
    for y in range(2 * h):
        sy = min(max((y + 0.5) / 2 - 0.5, 0.0), h - 1.0)
        y0 = int(sy)
        y1, fy = min(y0 + 1, h - 1), sy - y0
        row = bytearray()
        for x in range(2 * w):
            sx = min(max((x + 0.5) / 2 - 0.5, 0.0), w - 1.0)
            x0 = int(sx)
            x1, fx = min(x0 + 1, w - 1), sx - x0
            for c in range(3):
                top_value = small[y0][x0][c] * (1 - fx) + small[y0][x1][c] * fx
                bottom_value = small[y1][x0][c] * (1 - fx) + small[y1][x1][c] * fx
                row.append(int(round(top_value * (1 - fy) + bottom_value * fy)))
        rows.append(bytes(row))
    picture = Picture(b"P6 %d %d 255\n" % (2 * w, 2 * h))
    picture.pixels = b"".join(rows)
    return picture


def sharp_title_at_scale_2(texts, take_shot, where):
    """Waits until the shots `take_shot` takes (1600x1200, a desktop at
    200%) show the title filling them with every text read glyph by glyph
    where the face rasterised at twice its height lays it out; then the
    small texts must be sharp, their edges blurred less than those of the
    same frame drawn at 800x600 and filtered up (as the game drew it
    before it drew at the real pixels)."""
    def drawn_at_scale():
        shot = take_shot()
        if misfitted_title(shot) is None and all(read_text(texts, shot, entry, scale=2) is None
                                                 for entry in TITLE_TEXTS):
            return shot
        return None
    shot = wait_for("the title filling %s 1600x1200 pixels, its texts drawn at that size" % where,
                    drawn_at_scale)
    for entry in (TITLE_TEXTS[1], TITLE_TEXTS[2]):
        x0, y0, x1, y1 = laid_out_box(texts, entry, scale=2)
        box = ((x0 - 4) // 2 * 2, (y0 - 4) // 2 * 2, (x1 + 5) // 2 * 2, (y1 + 5) // 2 * 2)
        sharp = blurred_share(shot, box, entry[6])
        soft = blurred_share(through_half_size(shot, box), (0, 0, box[2] - box[0], box[3] - box[1]), entry[6])
        print("%r: %.0f%% of its inked pixels blurred, %.0f%% filtered up from 800x600"
              % (entry[0], 100 * sharp, 100 * soft))
        if sharp > 0.7 * soft:
            raise Failure("%r is no sharper than the 800x600 picture filtered up (%.2f against %.2f of its "
                          "pixels blurred)" % (entry[0], sharp, soft))


def misfitted_title(shot):
    """None when the title picture fills the shot with its aspect kept,
    else what is wrong: the table reaches both sides of the picture at its
    bottom row, and around the picture all is black."""
    width, height = shot.width, shot.height
    scale, left, top = scaled_picture(width, height)
    row = round(top + 590 * scale)
    lit = [x for x in range(width) if sum(shot.at(x, row)) > 60]
    if not lit or abs(lit[0] - left) > 3 or abs(lit[-1] + 1 - (width - left)) > 3:
        return "the picture's bottom row spans %s, not %.0f to %.0f" % (
            (lit[0], lit[-1] + 1) if lit else None, left, width - left)
    lit_column = [y for y in range(height) if sum(shot.at(width // 2, y)) > 60]
    if not lit_column or abs(lit_column[-1] + 1 - (height - top)) > 3:
        return "the picture's middle column ends at %s, not %.0f" % (
            lit_column[-1] + 1 if lit_column else None, height - top)
    bars = 0
    if left >= 4:
        bars += shot.count(0, 0, int(left) - 2, height, lambda c: max(c) > 8) + \
            shot.count(width - int(left) + 2, 0, width, height, lambda c: max(c) > 8)
    if top >= 4:
        bars += shot.count(0, 0, width, int(top) - 2, lambda c: max(c) > 8) + \
            shot.count(0, height - int(top) + 2, width, height, lambda c: max(c) > 8)
    if bars:
        return "%d lit pixels beside the picture" % bars
    return None


def fullscreen(arguments, workdir):
    """The prompt answered Yes: under a window manager, or on a bare server
    with none (a kiosk, xvfb-run), the game covers the whole screen and
    scales its 800x600 picture into it with the aspect kept, black bars
    beside or above and below a picture of another shape than the screen."""
    texts = Texts(arguments.glyphs)
    sizes = ((1024, 768), (1280, 720)) if arguments.manager else ((1280, 1024), (2560, 1440))
    for width, height in sizes:
        with GameOnXvfb(arguments.game, workdir, "%dx%d" % (width, height), arguments.manager) as session:
            xvfb = session.xvfb
            answer_prompt(xvfb, "Return")
            window = wait_for("the game window", lambda: xvfb.viewable_window_named("vantar"))
            wait_for("the game window to cover the %dx%d screen" % (width, height),
                     lambda: xvfb.size(window) == (width, height))
            wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
            wait_for("the title texts scaled into the screen",
                     lambda: misplaced_scaled_title(texts, screenshot(xvfb, width, height)) is None)
            wrong = misfitted_title(screenshot(xvfb, width, height))
            if wrong:
                raise Failure("on a %dx%d screen %s" % (width, height, wrong))
            escape(xvfb, session.game, "in full screen")


def window_area(xvfb, window):
    """The window's left, top, width and height on the screen."""
    info = xvfb.run("xwininfo", "-id", window)
    return tuple(int(re.search(r"^\s*%s: +(-?\d+)" % name, info, re.M).group(1))
                 for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def resize(arguments, workdir):
    """Under a desktop's window manager the window opens at 800x600 and is
    offered edges and maximise; resized to several shapes and maximised it
    shows the title fitted with its aspect kept, bars beside it; in the
    maximised window a match plays and the racket follows the mouse as far
    on the screen as in the 800x600 window; Escape: status 0."""
    texts = Texts(arguments.glyphs)
    xvfb = Xvfb("1600x1200")
    manager = game = None
    try:
        manager = start_window_manager(xvfb, arguments.manager, options=())
        game = Game(xvfb, arguments.game, workdir)
        window = open_game_window(xvfb)
        allowed = xvfb.run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
        for action in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"):
            if "_NET_WM_ACTION_" + action not in allowed:
                raise Failure("the window manager does not offer %s: %s" % (action, allowed.strip()))

        def shoot():
            left, top, width, height = window_area(xvfb, window)
            return screenshot(xvfb, width, height, left, top)

        def fitted(what):
            def shows_fitted():
                shot = shoot()
                # Texts scaled down run into each other's margins: read
                # where the picture is at least its own size.
                if min(shot.width / 800, shot.height / 600) >= 1 and misplaced_scaled_title(texts, shot):
                    return False
                return misfitted_title(shot) is None
            wait_for("the title fitted into the window " + what, shows_fitted)

        fitted("at 800x600")
        # Bigger, wider (bars beside), taller (bars above and below), smaller.
        for width, height in ((1200, 900), (1400, 600), (900, 1000), (500, 700)):
            xvfb.xdotool("windowsize", window, str(width), str(height))
            wait_for("the window at %dx%d" % (width, height), lambda: xvfb.size(window) == (width, height))
            fitted("at %dx%d" % (width, height))
        xvfb.run("wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz")
        width, height = wait_for("the window maximised", lambda: (lambda size: size if size[0] == 1600 else None)(
            xvfb.size(window)))
        fitted("maximised to %dx%d" % (width, height))

        xvfb.xdotool("mousemove", "--window", window, str(width // 2), str(height // 2))
        press_left_button(xvfb)
        # Play shows its green score line where the title has none (its
        # glyphs, filtered twice, are too soft to read one by one).
        scale, left, top = scaled_picture(width, height)
        score_line = (int(left + 10 * scale), int(top + 10 * scale), int(left + 230 * scale), int(top + 30 * scale))
        wait_for("the play screen's score line",
                 lambda: shoot().count(*score_line, lambda c: near(c, GREEN, 60)) > 200)
        racket_follows_mouse(xvfb, shoot, shoot(), (scale, left, top))
        escape(xvfb, game, "in the maximised window")
    finally:
        if game:
            game.stop()
        end_process(manager)
        xvfb.stop()


def second_screen(arguments, workdir):
    """On a display of two screens, the game started with DISPLAY naming the
    second: its prompt, its window and its full screen there, the first
    screen bare."""
    texts = Texts(arguments.glyphs)
    xvfb = Xvfb("800x600", more_screens=("1024x768",))
    second = xvfb.on_screen(1)
    game = None
    try:
        for answer in ("Escape", "Return"):
            game = Game(second, arguments.game, workdir)
            answer_prompt(second, answer)
            window = wait_for("the game window on the second screen", lambda: second.viewable_window_named("vantar"))
            if xvfb.window_named("vantar"):
                raise Failure("a game window on the first screen")
            size = (1024, 768) if answer == "Return" else (800, 600)
            wait_for("the game window at %dx%d" % size, lambda: second.size(window) == size)
            if answer == "Return":
                wait_for("the title fitted into the second screen",
                         lambda: misfitted_title(screenshot(second, *size)) is None)
            else:
                wait_for("the title on the second screen", lambda: shows(texts, screenshot(second), TITLE_TEXTS[0]))
            wait_for("the game window to take the keyboard", lambda: second.focus() == int(window, 16))
            escape(second, game, "on the second screen")
    finally:
        if game:
            game.stop()
        xvfb.stop()


def wayland(arguments, workdir):
    """The game on native Wayland, under weston: the prompt answered Yes
    fills the screen with the title; answered No, the 800x600 window shows
    the title, a click starts the match, the racket follows the mouse,
    another client taking the focus stops the game and the picture, which
    goes on once that client is closed; Escape ends with status 0 each time."""
    texts = Texts(arguments.glyphs)
    xvfb = Xvfb()
    weston = game = None
    other = []  # the client that takes the focus
    try:
        weston = Weston(xvfb, workdir)
        wayland_env = dict(weston.env, SDL_VIDEODRIVER="wayland")

        game = Game(wayland_env, arguments.game, workdir)
        weston.answer_prompt("Return")
        wait_for("the title scaled into the whole screen",
                 lambda: misplaced_scaled_title(texts, weston.screenshot()) is None)
        escape(xvfb, game, "in full screen on Wayland")

        game = Game(wayland_env, arguments.game, workdir)
        weston.answer_prompt("Escape")
        left, top, width, height = wait_for("the game window", weston.game_window)
        if (width, height) != (800, 600):
            raise Failure("the game window is %dx%d, not 800x600" % (width, height))
        weston.point_at(left + 400, top + 300)

        def shoot():
            return weston.screenshot().crop(left, top, 800, 600)
        first = wait_for("the title screen", shot_showing(shoot, texts, TITLE_TEXTS[0]))
        for entry in TITLE_TEXTS:
            wrong = read_text(texts, first, entry)
            if wrong:
                raise Failure("the title screen does not show " + wrong)

        press_left_button(xvfb, until=lambda: shows(texts, shoot(), START_BANNER), what="the START banner")
        # The meter's reading against the game's pace is the X11 tests' to
        # check.
        racket_follows_mouse(xvfb, shoot, wait_for_play(shoot, texts))
        # The racket back in front of the disk, to strike it.
        xvfb.xdotool("mousemove_relative", "--", "80", "40")
        strike_disk(xvfb, shoot)

        def other_client_takes_focus():
            other.append(subprocess.Popen(["weston-flower"], env=weston.env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
            wait_for("the game to stand still with another client in front", lambda: cpu_busy(game, 0.3) < 0.1)

        def other_client_closes():
            terminate(other[0])

        def game_goes_on():
            # Where the other client stood is not known, and its going
            # changes the picture by itself: the picture moving with the
            # mouse shows the game again.
            # A game in play sleeps out most of each frame slot, but its
            # drawing on the software renderer costs a third of a processor
            # or more; standing still it costs under a twentieth.
            wait_for("the game to run again", lambda: cpu_busy(game, 0.3) > 0.15)
            steps = itertools.cycle(("40", "-40"))

            def moves_with_mouse():
                before = shoot()
                xvfb.xdotool("mousemove_relative", "--", next(steps), "0")
                time.sleep(0.2)
                return before.changed(shoot()) > 100
            wait_for("the picture to move with the mouse again", moves_with_mouse)
        stands_still_in_background(game, shoot, other_client_takes_focus, other_client_closes,
                                   goes_on=game_goes_on)
        escape(xvfb, game, "after the focus came back on Wayland")
    except CannotStart as reason:
        raise Skip("weston cannot start here: %s" % reason)
    finally:
        for client in other:
            end_process(client)
        if game:
            game.stop()
        if weston:
            weston.stop()
        xvfb.stop()


def under_weston(screen, workdir, session, scale=1):
    """Runs session(xvfb, weston, games) under a weston nested in an Xvfb of
    `screen` at output scale `scale`; the games it starts (put in `games`)
    are stopped after it, and a weston that cannot start skips the test."""
    xvfb = Xvfb(screen)
    weston = None
    games = []
    try:
        weston = Weston(xvfb, workdir, scale=scale)
        session(xvfb, weston, games)
    except CannotStart as reason:
        raise Skip("weston cannot start here: %s" % reason)
    finally:
        for game in games:
            game.stop()
        if weston:
            weston.stop()
        xvfb.stop()


def wayland_resize(arguments, workdir):
    """The window under weston, moved to the top left and resized from its
    corner (weston's Super and the left, then the right button): the title
    fitted into its new size, aspect kept, with bars beside it; Escape:
    status 0 (status 77, skipped, where weston cannot start)."""
    def session(xvfb, weston, games):
        games.append(Game(dict(weston.env, SDL_VIDEODRIVER="wayland"), arguments.game, workdir))
        weston.answer_prompt("Escape")
        left, top, width, height = wait_for("the game window", weston.game_window)

        def drag(button, x, y, dx, dy):
            weston.point_at(x, y)
            xvfb.xdotool("keydown", "super")
            xvfb.xdotool("mousedown", button)
            for _ in range(10):
                xvfb.xdotool("mousemove_relative", "--", str(dx // 10), str(dy // 10))
                time.sleep(0.05)
            xvfb.xdotool("mouseup", button)
            xvfb.xdotool("keyup", "super")
        drag("1", left + 400, top + 300, -(left // 10) * 10, -(top // 10) * 10)
        left, top, _, _ = wait_for("the window moved to the top left",
                                   lambda: (lambda area: area if area and area[0] < 10 and area[1] < 10 else None)(
                                       weston.game_window()))
        drag("3", left + 700, top + 500, 400, 100)

        def fitted():
            area = weston.game_window()
            if not area or area[2] < 1100:
                return None
            return misfitted_title(weston.screenshot().crop(*area)) is None and area
        area = wait_for("the title fitted into the window resized wider", fitted)
        print("resized to %dx%d" % area[2:])
        escape(xvfb, games[0], "in the resized window on Wayland")
    under_weston("1280x1024", workdir, session)


def wayland_hidpi(arguments, workdir):
    """Under weston at an output scale of 2 the window is 800x600 of the
    desktop's units, 1600x1200 of its pixels; the game draws pictures of
    1600x1200 (the drawable twice the window, not a picture weston scales)
    and the title fills all of it, its texts the face drawn at twice its
    height, sharper than the 800x600 picture filtered up; Escape: status 0
    (77 where weston cannot start)."""
    texts = Texts(arguments.glyphs)

    def session(xvfb, weston, games):
        # The client's side of the protocol, on its standard error.
        game = Game(dict(weston.env, SDL_VIDEODRIVER="wayland", WAYLAND_DEBUG="client"), arguments.game, workdir)
        games.append(game)
        weston.answer_prompt("Escape")
        area = wait_for("the game window", weston.game_window)
        if area[2:] != (1600, 1200):
            raise Failure("at an output scale of 2 the game window is %dx%d pixels, not 1600x1200" % area[2:])

        sharp_title_at_scale_2(texts, lambda: weston.screenshot().crop(*area), "the window's")
        # Its pictures' buffers are made at the window's pixels (by wl_shm
        # on the software renderer, by dmabuf parameters on a GPU's).
        if not re.search(r"\.create(_buffer|_immed)?\([^)]*\b1600, 1200\b", game.stderr()):
            raise Failure("the game made no picture of 1600x1200 pixels: %s" % sorted(set(
                re.findall(r"\.create(?:_buffer|_immed)?\([^)]*\)", game.stderr())))[:4])
        escape(xvfb, game, "at an output scale of 2")
    under_weston("2048x1536", workdir, session, scale=2)


def close(arguments, workdir):
    with GameOnXvfb(arguments.game, workdir) as session:
        window = open_game_window(session.xvfb)
        session.xvfb.run(arguments.closer, window)
        status = session.game.wait("the window was closed")
        if status != 0:
            raise Failure("closing the window ended the game with status %d: %s" % (status, session.game.stderr()))


def no_display(arguments, workdir):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    try:
        result = subprocess.run([arguments.game], cwd=REPO_ROOT, env=env, capture_output=True,
                                text=True, timeout=PATIENCE)
    except subprocess.TimeoutExpired:
        raise Failure("with no display the game was still running after %.0f s" % PATIENCE)
    if result.returncode != 1:
        raise Failure("with no display the status is %d, not 1" % result.returncode)
    lines = result.stderr.splitlines()
    if len(lines) != 1 or not lines[0].startswith("vantar: "):
        raise Failure("with no display stderr is not one line of ours: %r" % result.stderr)
    # In the words of a Linux desktop: what is missing and what to do.
    if not lines[0].startswith("vantar: no display to open") or "DISPLAY" not in lines[0] or "xvfb-run" not in lines[0]:
        raise Failure("with no display the game says %r" % lines[0])


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("title", "play", "banner", "focus", "wayland", "idle", "screens", "wayland-resize",
                 "wayland-hidpi"):
        command = commands.add_parser(name)
        command.add_argument("game")
        command.add_argument("glyphs")
    full_parser = commands.add_parser("fullscreen")
    full_parser.add_argument("game")
    full_parser.add_argument("glyphs")
    full_parser.add_argument("manager", nargs="?", help="a window manager; without one, a bare server")
    resize_parser = commands.add_parser("resize")
    resize_parser.add_argument("game")
    resize_parser.add_argument("glyphs")
    resize_parser.add_argument("manager", help="a desktop's window manager, with edges and maximise")
    close_parser = commands.add_parser("close")
    close_parser.add_argument("game")
    close_parser.add_argument("closer")
    none_parser = commands.add_parser("no-display")
    none_parser.add_argument("game")
    arguments = parser.parse_args()

    run = {"title": title, "play": play, "banner": banner, "focus": focus, "fullscreen": fullscreen, "close": close,
           "no-display": no_display, "wayland": wayland, "idle": idle, "resize": resize,
           "screens": second_screen, "wayland-resize": wayland_resize,
           "wayland-hidpi": wayland_hidpi}[arguments.command]
    return run_in_workdir(run, arguments, "vantar-e2e-", keep=keep_last_screenshot)


def keep_last_screenshot(workdir):
    if LAST_SCREENSHOT[0]:
        with open(os.path.join(workdir, "last.ppm"), "wb") as last:
            last.write(LAST_SCREENSHOT[0])


# The status of a skipped test, as ctest's SKIP_RETURN_CODE is told.
SKIPPED = 77


def run_in_workdir(run, arguments, prefix, keep=None, failures=(Failure,), folder=None):
    """Runs one test command in a fresh work folder (in `folder`, else the
    temporary folder). Passed: prints "ok", removes the folder and returns
    0. Failed: keeps the folder (with what `keep` puts in it), prints one
    FAIL line and returns 1."""
    workdir = tempfile.mkdtemp(prefix=prefix, dir=folder)
    try:
        run(arguments, workdir)
    except Skip as reason:
        shutil.rmtree(workdir, ignore_errors=True)
        print("SKIP: %s" % reason)
        return SKIPPED
    except failures as failure:
        if keep:
            keep(workdir)
        print("FAIL: %s (files kept in %s)" % (failure, workdir), file=sys.stderr)
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
