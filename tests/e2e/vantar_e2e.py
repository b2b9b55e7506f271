#!/usr/bin/env python3
"""The real game end to end, on a private Xvfb, driven by xdotool.

  vantar_e2e.py play GAME [--picture]   prompt, window in front, pointer kept in it,
                                        click to start, Escape
  vantar_e2e.py close GAME CLOSER       prompt, window, closed like a window manager does
  vantar_e2e.py no-display GAME         no display named: status 1, one line on stderr

GAME is run from the repository root (it reads ./data/ from there). With
--picture the renderer is in the game: the title screen must not be black,
and the start of a match must change the picture.
"""
import argparse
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


def wait_for(what, predicate, seconds=10.0):
    """Polls predicate until it returns something true; fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Xvfb:
    """A server on a free display number, reset-free (every xdotool call is a
    client; without -noreset the server resets when the last one leaves)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-noreset", "-nolisten", "tcp", "-displayfd", str(write_end),
             "-screen", "0", "1024x768x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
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
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def run(self, *command):
        result = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=10)
        if result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), result.stderr.strip()))
        return result.stdout

    def xdotool(self, *arguments):
        return self.run("xdotool", *arguments)

    def tree(self):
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

    def screenshot(self, path):
        self.run("import", "-window", "root", "-crop", "800x600+0+0", "+repage", path)
        return path


class Game:
    def __init__(self, xvfb, game, workdir):
        self.stderr_path = os.path.join(workdir, "stderr.txt")
        with open(self.stderr_path, "w") as errors:
            self.process = subprocess.Popen([game], cwd=REPO_ROOT, env=xvfb.env,
                                            stdout=subprocess.DEVNULL, stderr=errors)

    def wait(self, what, seconds=10):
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


def answer_prompt(xvfb, key):
    """Finds the screen-mode box, gives it the keyboard (under a bare server
    it does not take it by itself) and answers with `key`."""
    box = wait_for("the screen-mode prompt", lambda: xvfb.window_named("screen mode"))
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


def mean_brightness(xvfb, path):
    return float(xvfb.run("convert", path, "-format", "%[fx:mean]", "info:"))


def changed_pixels(xvfb, first, second):
    # compare answers through its status (1: the pictures differ) and prints
    # the count on stderr.
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                            env=xvfb.env, capture_output=True, text=True, timeout=10)
    return int(float(result.stderr.split()[0]))


def play(arguments, workdir):
    xvfb = Xvfb()
    game = None
    try:
        game = Game(xvfb, arguments.game, workdir)
        window = open_game_window(xvfb)
        # The window comes to the front with the keyboard by itself.
        wait_for("the game window to take the keyboard",
                 lambda: int(xvfb.xdotool("getwindowfocus").strip()) == int(window, 16))

        if arguments.picture:
            title = wait_for("a title screen that is not black",
                             lambda: (lambda shot: shot if mean_brightness(xvfb, shot) > 0.02 else None)(
                                 xvfb.screenshot(os.path.join(workdir, "title.png"))))
        # The mouse is read relative and the pointer kept in the window.
        xvfb.xdotool("mousemove", "1000", "700")
        location = xvfb.xdotool("getmouselocation", "--shell")
        x = int(re.search(r"^X=(\d+)", location, re.M).group(1))
        y = int(re.search(r"^Y=(\d+)", location, re.M).group(1))
        if x >= 800 or y >= 600:
            raise Failure("the pointer left the game window, to %d, %d" % (x, y))

        # Held for a tenth of a second, as a player's click is.
        xvfb.xdotool("mousemove", "--sync", "400", "300")
        xvfb.xdotool("mousedown", "1")
        time.sleep(0.1)
        xvfb.xdotool("mouseup", "1")
        if arguments.picture:
            wait_for("the match start to change the picture",
                     lambda: changed_pixels(xvfb, title,
                                            xvfb.screenshot(os.path.join(workdir, "start.png"))) > 5000)
        if game.process.poll() is not None:
            raise Failure("the game ended on the click, status %d" % game.process.returncode)

        xvfb.xdotool("key", "Escape")
        status = game.wait("Escape")
        if status != 0:
            raise Failure("Escape ended the game with status %d: %s" % (status, game.stderr()))
    finally:
        if game:
            game.stop()
        xvfb.stop()


def close(arguments, workdir):
    xvfb = Xvfb()
    game = None
    try:
        game = Game(xvfb, arguments.game, workdir)
        window = open_game_window(xvfb)
        xvfb.run(arguments.closer, window)
        status = game.wait("the window was closed")
        if status != 0:
            raise Failure("closing the window ended the game with status %d: %s" % (status, game.stderr()))
    finally:
        if game:
            game.stop()
        xvfb.stop()


def no_display(arguments, workdir):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    try:
        result = subprocess.run([arguments.game], cwd=REPO_ROOT, env=env, capture_output=True,
                                text=True, timeout=1)
    except subprocess.TimeoutExpired:
        raise Failure("with no display the game was still running after a second")
    if result.returncode != 1:
        raise Failure("with no display the status is %d, not 1" % result.returncode)
    lines = result.stderr.splitlines()
    if len(lines) != 1 or not lines[0].startswith("vantar: "):
        raise Failure("with no display stderr is not one line of ours: %r" % result.stderr)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    play_parser = commands.add_parser("play")
    play_parser.add_argument("game")
    play_parser.add_argument("--picture", action="store_true")
    close_parser = commands.add_parser("close")
    close_parser.add_argument("game")
    close_parser.add_argument("closer")
    none_parser = commands.add_parser("no-display")
    none_parser.add_argument("game")
    arguments = parser.parse_args()

    workdir = tempfile.mkdtemp(prefix="vantar-e2e-")
    try:
        {"play": play, "close": close, "no-display": no_display}[arguments.command](arguments, workdir)
    except Failure as failure:
        print("FAIL: %s (files kept in %s)" % (failure, workdir), file=sys.stderr)
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
