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

Each ending, from the signal or from the killed server's end to the game's
exit, is timed: within a second, less the time the game waited for a
processor on a loaded machine. "The journal whole" is checked with a marker:
an arrow key held a known time before the end, after which the journal must
hold at least the ticks the trace on the disk showed just before the end,
and vantar-sim on the journal must print the trace.
"""
import argparse
import os
import re
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import journal_e2e as journal  # noqa: E402
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402

SANITIZED = bool(os.environ.get("VANTAR_E2E_SANITIZED"))
# The ending's whole budget, from the signal to the exit, in processor time
# and in time not spent waiting for a processor (what a loaded machine adds).
# The sanitized game
# checks its memory for leaks on the way out, and with the X server gone at
# the prompt SDL first tries its box again through zenity, which under the
# sanitizers on a loaded machine took 3.8 s once: its budget is looser.
ENDING_SECONDS = 8.0 if SANITIZED else 1.0
# The marker's time before the end, played.
MARKER_SECONDS = 1.5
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


def processor_seconds(process):
    """The processor time a live process and the children it has waited for
    have used so far."""
    with open("/proc/%d/stat" % process.pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime, stime, cutime and cstime: the 14th to 17th fields, counted from
    # the state (3rd).
    return sum(int(field) for field in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def run_queue_seconds(path):
    """The time a thread (its /proc folder) has waited for a processor while
    it could run: its scheduler statistics, None where there are none."""
    try:
        with open(os.path.join(path, "schedstat")) as stat:
            return int(stat.read().split()[1]) / 1e9
    except (OSError, IndexError, ValueError):
        return None


class RunQueueWaits:
    """The time the threads an ending goes through (the game's, its
    children's, the display server's) spend waiting for a processor while
    it lasts, looked at every few milliseconds: the part of its time a
    loaded machine adds."""

    def __init__(self, pids):
        self.pids = list(pids)
        self.first, self.last = {}, {}
        self.look()

    def threads(self):
        found, pending = [], list(self.pids)
        while pending:
            pid = pending.pop()
            try:
                tids = os.listdir("/proc/%d/task" % pid)
            except OSError:
                continue
            for tid in tids:
                found.append("/proc/%d/task/%s" % (pid, tid))
                try:
                    with open("/proc/%d/task/%s/children" % (pid, tid)) as children:
                        pending += [int(child) for child in children.read().split()]
                except OSError:
                    pass
        return found

    def look(self):
        for thread in self.threads():
            waited = run_queue_seconds(thread)
            if waited is not None:
                self.first.setdefault(thread, waited)
                self.last[thread] = waited

    def seconds(self):
        return sum(self.last[thread] - self.first[thread] for thread in self.last)


def ended(game, end, what, status, line, server=None):
    """Does `end` to the game and waits for its end: with `status` and
    stderr the one line matching `line`, within the budget twice over: the
    processor time the ending cost, and its time less what the threads it
    went through (the game's, its children's and the display `server`'s)
    spent waiting for a processor, the part a loaded machine adds (a wait in
    the ending itself still counts)."""
    pid = game.process.pid
    cost = processor_seconds(game.process)
    waits = RunQueueWaits([pid] + ([server.pid] if server and server.poll() is None else []))
    end(game)
    sent = time.monotonic()
    # Left a zombie until its statistics are read.
    while not os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT):
        if time.monotonic() - sent > e2e.PATIENCE:
            raise Failure("the game was still running %.0f s after %s" % (e2e.PATIENCE, what))
        waits.look()
        time.sleep(0.005)
    took = time.monotonic() - sent
    waits.look()
    waited = waits.seconds()
    _, wait_status, usage = os.wait4(pid, 0)
    game.process.returncode = got = os.waitstatus_to_exitcode(wait_status)
    cost = usage.ru_utime + usage.ru_stime - cost
    lines = [text for text in game.stderr().splitlines() if not NOT_THE_GAMES.fullmatch(text)]
    timing = "%.2f s, %.2f s of waits for a processor, %.2f s of processor time" % (took, waited, cost)
    if cost > ENDING_SECONDS or took - waited > ENDING_SECONDS:
        raise Failure("the game took too long to end after %s: %s" % (what, timing))
    if got != status or len(lines) != (1 if line else 0) or (line and not re.fullmatch(line, lines[0])):
        raise Failure("after %s: status %d and %r, not %d and %s"
                      % (what, got, game.stderr(), status, "one line like %r" % line if line else "nothing"))
    return timing


def no_process_left(pids, what):
    # A child ending by itself needs its moment, longer on a loaded machine.
    deadline = time.monotonic() + e2e.PATIENCE
    while any(running(pid) for pid in pids):
        if time.monotonic() > deadline:
            raise Failure("after %s the processes %s still run" % (what, [p for p in pids if running(p)]))
        time.sleep(0.02)


def prompt_child(game):
    """The process that shows the prompt (SDL forks one on X11, starts zenity
    on Wayland), once the prompt is up."""
    return wait_for("the prompt's own process", lambda: children(game.process.pid))


def at_prompt(display, arguments, workdir, end, what, status, line, prompt_shown, timings):
    """The game at its prompt, then `end`: it ends with `status` and `line`,
    or, with `line` None (a SIGKILL), has no say; its child goes either way."""
    game = start(display, arguments, workdir)
    try:
        prompt_shown()
        child = prompt_child(game)
        if line is None:
            end(game)
            game.wait(what)
        else:
            timings[what] = ended(game, end, what, status, line, server=getattr(display, "process", None))
        no_process_left(child, what)
    finally:
        game.stop()


def signal_at_prompt(display, arguments, workdir, sig, prompt_shown, timings):
    at_prompt(display, arguments, workdir, lambda game: game.process.send_signal(sig), "%s at the prompt" % sig.name,
              1, None if sig == signal.SIGKILL else r"vantar: ended by %s before the screen mode was chosen" % sig.name,
              prompt_shown, timings)


def ticks_after_marker(arguments, workdir, traced_before_end, what):
    """The journal against the trace and against the ticks played after the
    marker: every tick played is in both. The ticks the trace on the disk
    showed just before the end were played, however slowly a loaded machine
    let the game run, and each tick is journalled before it is traced: the
    journal must hold them all."""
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
    least = traced_before_end - marked[0] - 1
    if after < least:
        raise Failure("after %s the journal holds %d ticks after the marker, of the %d the trace showed before the end"
                      % (what, after, least))
    journal.expect_same("vantar-sim's output on the journal after " + what,
                        journal.simulate(arguments.sim, path), traced)


def into_play(workdir, click):
    """From the title screen into play, as the trace shows it. `click` is
    given what the journal shows once it saw the press."""
    trace = os.path.join(workdir, "end.trace")
    journal.trace_shows(trace, "the title screen", journal.on_title)
    click(journal.journalled(os.path.join(workdir, "end.journal"), 1))
    journal.trace_shows(trace, "play after the START banner", journal.in_play(0))


def mark_and_play(xvfb, workdir):
    """The marker (Up held until a tick has journalled it), then its time of
    play with the game left running; the ticks the trace shows at its end,
    which the journal must hold."""
    journal.hold_key(xvfb, "Up", os.path.join(workdir, "end.journal"), UP)
    time.sleep(MARKER_SECONDS)
    return len(e2e.traced_ticks(os.path.join(workdir, "end.trace")))


def in_play_x11(xvfb, arguments, workdir, end, what, status, line, timings):
    """The game recorded into play, the marker, a while, then `end`."""
    game = start(xvfb, arguments, workdir, record=True)
    try:
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        into_play(workdir, lambda seen: e2e.press_left_button(xvfb, until=seen))
        traced = mark_and_play(xvfb, workdir)
        timings[what] = ended(game, end, what, status, line, server=xvfb.process)
        no_process_left(children(game.process.pid), what)
        ticks_after_marker(arguments, workdir, traced, what)
    finally:
        game.stop()


def kill_server(process):
    """Kills a display server and reaps it: the game's connection breaks
    once the server's process has gone, which under load may take a
    while of its own; the game's ending is timed from there."""
    process.kill()
    process.wait()


def x11(arguments, workdir):
    timings = {}
    xvfb = e2e.Xvfb()
    try:
        def prompt_shown():
            wait_for("the screen-mode prompt", lambda: xvfb.viewable_window_named("screen mode"))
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
        at_prompt(server, arguments, workdir, lambda game: kill_server(server.process), "the X server killed at the prompt",
                  1, r"vantar: lost the connection to the display",
                  lambda: wait_for("the screen-mode prompt", lambda: server.viewable_window_named("screen mode")),
                  timings)
    finally:
        server.stop()
    # The hang this guards against came in two runs of seven.
    for run in range(3):
        server = e2e.Xvfb()
        try:
            in_play_x11(server, arguments, workdir, lambda game: kill_server(server.process),
                        "the X server killed in play (%d)" % (run + 1), 1,
                        r"vantar: lost the connection to the display", timings)
        finally:
            server.stop()
    print("; ".join("%s: %s" % item for item in timings.items()))


def wayland(arguments, workdir):
    timings = {}
    xvfb = e2e.Xvfb()
    weston = None
    try:
        weston = e2e.Weston(xvfb, workdir)
        env = dict(weston.env, SDL_VIDEODRIVER="wayland")

        def prompt_shown():
            wait_for("the prompt (zenity's)", lambda: weston.windows(weston.screenshot()))
        signal_at_prompt(env, arguments, workdir, signal.SIGINT, prompt_shown, timings)

        game = start(env, arguments, workdir, record=True)
        try:
            weston.answer_prompt("Escape")
            left, top, _, _ = wait_for("the game window", weston.game_window)
            weston.point_at(left + 400, top + 300)
            into_play(workdir, lambda seen: e2e.press_left_button(xvfb, until=seen))
            traced = mark_and_play(xvfb, workdir)
            what = "the compositor killed in play"
            timings[what] = ended(game, lambda game: kill_server(weston.process), what, 1,
                                  r"vantar: lost the connection to the display", server=weston.process)
            no_process_left(children(game.process.pid), what)
            ticks_after_marker(arguments, workdir, traced, what)
        finally:
            game.stop()
    except e2e.CannotStart as reason:
        raise e2e.Skip("weston cannot start here: %s" % reason)
    finally:
        if weston:
            weston.stop()
        xvfb.stop()
    print("; ".join("%s: %s" % item for item in timings.items()))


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
