#!/usr/bin/env python3
"""Every way a desktop ends the game, end to end. The game is started as a
terminal starts it, with SIGINT at its default (a script's background job
inherits it ignored, and a test without this would prove nothing).

  endings_e2e.py x11 GAME SIM       on one Xvfb: SIGTERM, SIGINT and SIGHUP at
                                    the screen-mode prompt (status 1, one line,
                                    the prompt's child gone), a SIGKILL at the
                                    prompt (its child ends by itself), each
                                    signal in play and the window destroyed by
                                    another program in play (status 0, nothing
                                    said, the journal and trace whole); then
                                    the X server killed at
                                    the prompt, and in play three times, each
                                    on a server of its own (status 1, one
                                    line; in play the journal whole)
  endings_e2e.py wayland GAME SIM   under a weston nested in an Xvfb: SIGINT at
                                    the prompt (zenity's) and the compositor
                                    killed in play (status 77, skipped, where
                                    weston cannot start)

Each ending is timed from the signal or the kill to the game's exit: within
a second. "The journal whole" is checked with a marker: an arrow key held a
known time before the end, after which the journal must hold at least the
ticks of that time, and vantar-sim on the journal must print the trace.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import journal_e2e as journal  # noqa: E402
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402

TICKS_PER_SECOND = 50
SANITIZED = bool(os.environ.get("VANTAR_E2E_SANITIZED"))
# The ending's whole budget, from the signal to the exit. The sanitized game
# checks its memory for leaks on the way out, and with the X server gone at
# the prompt SDL first tries its box again through zenity, which under the
# sanitizers on a loaded machine took 3.8 s once: its budget is looser.
ENDING_SECONDS = 8.0 if SANITIZED else 1.0
# The marker's time before the end; the time of play before the marker that
# the game's pace is taken from (a loaded machine holds it below full
# speed); the share of the ticks that pace gives the marker's time that the
# journal must hold after the marker.
MARKER_SECONDS = 1.5
PACE_SECONDS = 1.0
SPEED_SHARE = 0.3 if SANITIZED else 0.7
UP = 2  # the journal's bit for the Up arrow
# Lines on the game's standard error that are not the game's: libdecor's
# under weston, where the test leaves it no plugin, and zenity's, which SDL
# starts for a box when its own failed, here for the display gone (zenity
# begins its warning with an empty line).
NOT_THE_GAMES = re.compile(r"No plugins found, falling back on no decorations|"
                           r"|\(zenity:\d+\): Gtk-WARNING \*\*: [0-9:.]+: cannot open display: .*")


def start(display, arguments, workdir, record=False):
    """The game with SIGINT at its default; with `record`, journal and trace."""
    options = ["--default-signal=INT", arguments.game]
    if record:
        options += ["--record", os.path.join(workdir, "end.journal"), "--trace", os.path.join(workdir, "end.trace")]
    return e2e.Game(display, "env", workdir, options=options)


def children(pid):
    """The processes whose parent is `pid`, zombies left out."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(name))
    return found


def running(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def ended(game, what, status, line):
    """Times the game's end after `what` (just done): within the budget, with
    `status` and stderr the one line matching `line`."""
    sent = time.monotonic()
    try:
        got = game.process.wait(5)
    except subprocess.TimeoutExpired:
        raise Failure("the game was still running 5 s after %s" % what)
    took = time.monotonic() - sent
    lines = [text for text in game.stderr().splitlines() if not NOT_THE_GAMES.fullmatch(text)]
    if took > ENDING_SECONDS:
        raise Failure("the game took %.2f s to end after %s" % (took, what))
    if got != status or len(lines) != (1 if line else 0) or (line and not re.fullmatch(line, lines[0])):
        raise Failure("after %s: status %d and %r, not %d and %s"
                      % (what, got, game.stderr(), status, "one line like %r" % line if line else "nothing"))
    return took


def no_process_left(pids, what):
    # A child ending by itself needs its moment: the budget is the same.
    deadline = time.monotonic() + ENDING_SECONDS
    while any(running(pid) for pid in pids):
        if time.monotonic() > deadline:
            raise Failure("after %s the processes %s still run" % (what, [p for p in pids if running(p)]))
        time.sleep(0.02)


def prompt_child(game):
    """The process that shows the prompt (SDL forks one on X11, starts zenity
    on Wayland), once the prompt is up."""
    return wait_for("the prompt's own process", lambda: children(game.process.pid), seconds=15)


def at_prompt(display, arguments, workdir, end, what, status, line, prompt_shown, timings):
    """The game at its prompt, then `end`: it ends with `status` and `line`,
    or, with `line` None (a SIGKILL), has no say; its child goes either way."""
    game = start(display, arguments, workdir)
    try:
        prompt_shown()
        child = prompt_child(game)
        end(game)
        if line is None:
            game.process.wait(5)
        else:
            timings[what] = ended(game, what, status, line)
        no_process_left(child, what)
    finally:
        game.stop()


def signal_at_prompt(display, arguments, workdir, sig, prompt_shown, timings):
    at_prompt(display, arguments, workdir, lambda game: game.process.send_signal(sig), "%s at the prompt" % sig.name,
              1, None if sig == signal.SIGKILL else r"vantar: ended by %s before the screen mode was chosen" % sig.name,
              prompt_shown, timings)


def ticks_after_marker(arguments, workdir, played_at, marked_at, ended_at, what):
    """The journal against the trace and against the time played after the
    marker: every tick played is in both. The game's own pace between the
    start of play and the marker (a loaded machine holds it below full
    speed) says how many ticks the time after the marker holds."""
    path = os.path.join(workdir, "end.journal")
    recorded = journal.read(path)
    traced = journal.read(os.path.join(workdir, "end.trace"))
    if not recorded.endswith(b"\n") or not traced.endswith(b"\n"):
        raise Failure("after %s the journal or the trace ends inside a line" % what)
    ticks = [line.split() for line in recorded.decode().splitlines()[1:]]
    marked = [i for i, tick in enumerate(ticks) if int(tick[2]) & UP]
    if not marked:
        raise Failure("after %s the journal lacks the marker" % what)
    after = len(ticks) - marked[0] - 1
    first_play = next(int(state[0]) for state in (line.split() for line in journal.state_lines(traced))
                      if state[3] == "2")
    pace = min(TICKS_PER_SECOND, (marked[0] - first_play) / (marked_at - played_at))
    least = int((ended_at - marked_at) * pace * SPEED_SHARE)
    if after < least:
        raise Failure("after %s the journal holds %d ticks after the marker, of %.2f s played at %.0f ticks a second"
                      % (what, after, ended_at - marked_at, pace))
    journal.expect_same("vantar-sim's output on the journal after " + what,
                        journal.simulate(arguments.sim, path), traced)


def into_play(workdir, click):
    """From the title screen into play, as the trace shows it, and a second
    of play to take the game's pace by; the time play was seen to begin."""
    trace = os.path.join(workdir, "end.trace")
    journal.trace_shows(trace, "the title screen", journal.on_title)
    click()
    journal.trace_shows(trace, "play after the START banner", journal.in_play(0))
    played_at = time.monotonic()
    time.sleep(PACE_SECONDS)
    return played_at


def mark(xvfb):
    """The marker: Up held a little, long enough for a tick to read it."""
    xvfb.xdotool("keydown", "Up")
    time.sleep(0.1)
    xvfb.xdotool("keyup", "Up")
    return time.monotonic() - 0.1


def in_play_x11(xvfb, arguments, workdir, end, what, status, line, timings):
    """The game recorded into play, the marker, a while, then `end`."""
    game = start(xvfb, arguments, workdir, record=True)
    try:
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        played_at = into_play(workdir, lambda: e2e.press_left_button(xvfb))
        marked_at = mark(xvfb)
        time.sleep(MARKER_SECONDS)
        ended_at = time.monotonic()
        end(game)
        timings[what] = ended(game, what, status, line)
        no_process_left(children(game.process.pid), what)
        ticks_after_marker(arguments, workdir, played_at, marked_at, ended_at, what)
    finally:
        game.stop()


def x11(arguments, workdir):
    timings = {}
    xvfb = e2e.Xvfb()
    try:
        def prompt_shown():
            wait_for("the screen-mode prompt", lambda: xvfb.viewable_window_named("screen mode"), seconds=15)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
            signal_at_prompt(xvfb, arguments, workdir, sig, prompt_shown, timings)
            wait_for("the prompt to go from the screen", lambda: xvfb.window_named("screen mode") is None)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            in_play_x11(xvfb, arguments, workdir, lambda game: game.process.send_signal(sig),
                        "%s in play" % sig.name, 0, None, timings)
        # Another program destroys the window (a desktop tool): as its close
        # button, with none of Xlib's lines about the window gone.
        in_play_x11(xvfb, arguments, workdir, lambda game: xvfb.xdotool("windowclose", xvfb.window_named("vantar")),
                    "the window destroyed in play", 0, None, timings)
    finally:
        xvfb.stop()
    server = e2e.Xvfb()
    try:
        at_prompt(server, arguments, workdir, lambda game: server.process.kill(), "the X server killed at the prompt",
                  1, r"vantar: lost the connection to the display",
                  lambda: wait_for("the screen-mode prompt", lambda: server.viewable_window_named("screen mode"),
                                   seconds=15), timings)
    finally:
        server.stop()
    # The hang this guards against came in two runs of seven.
    for run in range(3):
        server = e2e.Xvfb()
        try:
            def kill_server(game):
                server.process.kill()
            in_play_x11(server, arguments, workdir, kill_server, "the X server killed in play (%d)" % (run + 1), 1,
                        r"vantar: lost the connection to the display", timings)
        finally:
            server.stop()
    print("; ".join("%s: %.2f s" % item for item in timings.items()))


def wayland(arguments, workdir):
    timings = {}
    xvfb = e2e.Xvfb()
    weston = None
    try:
        weston = e2e.Weston(xvfb, workdir)
        env = dict(weston.env, SDL_VIDEODRIVER="wayland")

        def prompt_shown():
            wait_for("the prompt (zenity's)", lambda: weston.windows(weston.screenshot()), seconds=15)
        signal_at_prompt(env, arguments, workdir, signal.SIGINT, prompt_shown, timings)

        game = start(env, arguments, workdir, record=True)
        try:
            weston.answer_prompt("Escape")
            left, top, _, _ = wait_for("the game window", weston.game_window, seconds=15)
            weston.point_at(left + 400, top + 300)
            played_at = into_play(workdir, lambda: e2e.press_left_button(xvfb))
            marked_at = mark(xvfb)
            time.sleep(MARKER_SECONDS)
            ended_at = time.monotonic()
            what = "the compositor killed in play"
            weston.process.kill()
            timings[what] = ended(game, what, 1, r"vantar: lost the connection to the display")
            no_process_left(children(game.process.pid), what)
            ticks_after_marker(arguments, workdir, played_at, marked_at, ended_at, what)
        finally:
            game.stop()
    except e2e.CannotStart as reason:
        raise e2e.Skip("weston cannot start here: %s" % reason)
    finally:
        if weston:
            weston.stop()
        xvfb.stop()
    print("; ".join("%s: %.2f s" % item for item in timings.items()))


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("x11", "wayland"):
        command = commands.add_parser(name)
        command.add_argument("game")
        command.add_argument("sim")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    run = {"x11": x11, "wayland": wayland}[arguments.command]
    return e2e.run_in_workdir(run, arguments, "vantar-endings-", keep=e2e.keep_last_screenshot)


if __name__ == "__main__":
    sys.exit(main())
