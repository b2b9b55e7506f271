#!/usr/bin/env python3
"""A player's very first start, end to end: Mesa's shader cache empty, the
screen-mode prompt left open until the game's warm-up behind it has drawn
and the cache has stopped growing, then answered. From there on the game
must find all the software renderer's code for its first frames in the
cache: a new entry written after the answer is code the game window made
itself, the time a first start waits for on a slow machine.

  first_start_e2e.py GAME [WM]   in the 800 x 600 window, then (with the
                                 window manager WM) in full screen

Skipped (status 77) where the renderer writes no cache (Mesa's cache off, or
not Mesa).
"""
import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, Skip, wait_for  # noqa: E402

# The cache is taken as whole once no entry has come for this long; Mesa
# writes it on a thread of the lowest priority, a little behind the drawing.
QUIET_SECONDS = 3.0
# The title drawn after the answer: far more frames than the warm-up draws
# (a tick and a frame alike, as the trace counts them).
TITLE_TICKS = 75


def cache_entries(cache):
    """The cache's entries by name (its index and marker files left out)."""
    found = set()
    for folder, _, names in os.walk(cache):
        for name in names:
            if name != "index" and not name.endswith(".tmp") and "marker" not in name:
                found.add(os.path.relpath(os.path.join(folder, name), cache))
    return found


def settled_cache(cache, game):
    """Waits until the warm-up's entries are all written: the cache has some
    and has had no new one for QUIET_SECONDS."""
    deadline = time.monotonic() + 40
    seen, since = set(), time.monotonic()
    while True:
        if game.process.poll() is not None:
            raise Failure("the game ended at the prompt with status %d" % game.process.returncode)
        now = cache_entries(cache)
        if now != seen:
            seen, since = now, time.monotonic()
        elif seen and time.monotonic() - since >= QUIET_SECONDS:
            return seen
        elif not seen and time.monotonic() - since >= 15:
            raise Skip("the renderer wrote no shader cache at the prompt")
        if time.monotonic() > deadline:
            raise Failure("the shader cache kept growing at the prompt for 40 s")
        time.sleep(0.1)


def first_start(arguments, workdir, full):
    where = "full screen" if full else "the window"
    cache = os.path.join(workdir, "cache-" + ("full" if full else "window"))
    trace = os.path.join(workdir, "first-start-%s.trace" % ("full" if full else "window"))
    with e2e.GameOnXvfb(arguments.game, workdir, manager=arguments.manager if full else None,
                        env={"MESA_SHADER_CACHE_DIR": cache}, start=False) as session:
        xvfb = session.xvfb
        session.env.pop("MESA_SHADER_CACHE_DISABLE", None)
        game = session.start(["--trace", trace])
        wait_for("the screen-mode prompt", lambda: xvfb.viewable_window_named("screen mode"))
        before = settled_cache(cache, game)
        if full:
            e2e.answer_prompt(xvfb, "Return")
            wait_for("the game window", lambda: xvfb.viewable_window_named("vantar"))
        else:
            e2e.open_game_window(xvfb)
        wait_for("%d frames of the title" % TITLE_TICKS, lambda: len(e2e.traced_ticks(trace)) >= TITLE_TICKS)
        xvfb.xdotool("key", "Escape")
        if game.wait("Escape") != 0:
            raise Failure("%s: the game ended with status %d" % (where, game.process.returncode))
        made = sorted(cache_entries(cache) - before)
        if made:
            raise Failure("%s: the game made %d of the renderer's entries itself after the warm-up's %d: %s"
                          % (where, len(made), len(before), ", ".join(made)))


def run(arguments, workdir):
    first_start(arguments, workdir, full=False)
    if arguments.manager:
        first_start(arguments, workdir, full=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("manager", nargs="?", help="a window manager, for the start in full screen")
    arguments = parser.parse_args()
    return e2e.run_in_workdir(run, arguments, "vantar-first-start-")


if __name__ == "__main__":
    sys.exit(main())
