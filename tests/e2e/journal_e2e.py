#!/usr/bin/env python3
"""The match journal end to end: the real game on a private Xvfb against
vantar-sim, and the journals the game refuses.

  journal_e2e.py match GAME SIM    a short match played with xdotool (clicks,
                                   mouse moves, arrows, goals, a focus loss),
                                   recorded and traced; vantar-sim on the
                                   journal prints the game's trace byte for
                                   byte, and so does the game replaying it,
                                   which ends by itself with status 0
  journal_e2e.py killed GAME SIM   a recording killed in play keeps whole
                                   lines up to the last tick that ended (each
                                   tick goes out as it ends), and replays up
                                   to there
  journal_e2e.py locked GAME SIM   one journal and one trace named by two games:
                                   the second is refused at once, with a line
                                   naming the file, while the first stands at
                                   its prompt and while it plays; the first's
                                   journal stays whole and replays to its
                                   trace; a killed game's files are free again
  journal_e2e.py errors GAME       bad journals and unwritable files: one line
                                   naming the file (and the line), status 2 or
                                   1, before any window (no display is named);
                                   one file named twice, a folder, an unknown
                                   option; a start that fails leaves every
                                   existing file as it was
"""
import argparse
import errno
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402

TICKS_PER_SECOND = e2e.TICKS_PER_SECOND


def read(path):
    with open(path, "rb") as f:
        return f.read()


def simulate(sim, journal):
    result = subprocess.run([sim, "--input", journal], capture_output=True, timeout=30)
    if result.returncode != 0:
        raise Failure("vantar-sim on the journal: status %d, %s" % (result.returncode, result.stderr.decode().strip()))
    return result.stdout


def state_lines(trace):
    return [line for line in trace.decode().splitlines() if not line.startswith("sound ")]


def first_difference(a, b):
    lines_a, lines_b = a.decode().splitlines(), b.decode().splitlines()
    for i, (x, y) in enumerate(zip(lines_a, lines_b)):
        if x != y:
            return "line %d: %r against %r" % (i + 1, x, y)
    return "%d lines against %d" % (len(lines_a), len(lines_b))


def expect_same(what, actual, expected):
    if actual != expected:
        raise Failure("%s differs from the game's trace: %s" % (what, first_difference(actual, expected)))


def replay(session, journal, trace):
    """The game replaying `journal` with `trace` on the session's server,
    left alone: it must end by itself with status 0 once the journal has
    played. It replays at the game's pace, which a loaded machine slows:
    the wait lasts while the trace grows."""
    ticks = len(read(journal).splitlines()) - 1
    game = session.start(["--replay", journal, "--trace", trace])
    e2e.open_game_window(session.xvfb)
    what = "the journal of %d ticks was replayed" % ticks
    size = [-1]

    def ended_or_grew():
        if game.process.poll() is not None:
            return True
        now = os.path.getsize(trace) if os.path.exists(trace) else 0
        grew, size[0] = now != size[0], now
        return grew
    while game.process.poll() is None:
        wait_for("the replay to trace another tick or end (%s)" % what, ended_or_grew)
        if len(e2e.traced_ticks(trace)) > ticks:
            raise Failure("the replay went on past the journal's %d ticks" % ticks)
    status = game.wait(what)
    if status != 0:
        raise Failure("the replay ended with status %d: %s" % (status, game.stderr()))
    return read(trace)


def trace_shows(trace, what, predicate, seconds=e2e.PATIENCE):
    """Waits for the trace the game writes (each tick as it ends) to show
    something: the test keeps pace with the game however fast the
    machine lets it run."""
    def shown():
        states = state_lines(read(trace)) if os.path.exists(trace) else []
        return states and predicate(states[-1].split())
    wait_for(what, shown, seconds)


def journalled(journal, bit):
    """The last tick journalled holds the input `bit`."""
    def shown():
        lines = read(journal).split(b"\n")[:-1] if os.path.exists(journal) else []
        return len(lines) > 1 and int(lines[-1].split()[2]) & bit
    return shown


def hold_key(xvfb, key, journal, bit):
    """Holds `key` until a tick has journalled it (a loaded game reads the
    keys once a frame, and a frame may be long), then lets go."""
    xvfb.xdotool("keydown", key)
    try:
        wait_for("the journal to hold %s held" % key, journalled(journal, bit))
    finally:
        xvfb.xdotool("keyup", key)


def journal_stands_still(journal):
    """Waits until the game journals no more ticks (it has stopped): the
    journal the same size over a few frames' time."""
    def same():
        before = os.path.getsize(journal)
        time.sleep(0.3)
        return os.path.getsize(journal) == before
    wait_for("the game to stop journalling ticks", same)


def on_title(state):
    """The game ticks on its title screen: its start-up is over and it reads
    the mouse and the keys (a press during start-up may go unseen)."""
    return state[3] == "0"


def in_play(goals):
    return lambda state: state[3] == "2" and int(state[1]) + int(state[2]) == goals


def strike(xvfb):
    """The mouse pushed up the table in one movement: the racket sends the
    disk up to the computer, which returns it into the player's goal."""
    xvfb.xdotool("mousemove_relative", "--", "0", "-100")


def match(arguments, workdir):
    """The match recorded and traced, then its journal through vantar-sim and
    through the game's replay."""
    journal = os.path.join(workdir, "match.journal")
    trace = os.path.join(workdir, "match.trace")
    with e2e.GameOnXvfb(arguments.game, workdir, options=["--record", journal, "--trace", trace]) as session:
        xvfb, game = session.xvfb, session.game
        started = time.monotonic()
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        trace_shows(trace, "the title screen", on_title)
        # On the title screen: mouse and arrows do nothing but are journalled.
        # (In play the mouse moves only to strike: a racket moved about
        # while the disk comes back may stop it where no strike reaches it,
        # and the second goal never comes.)
        for dx, dy in ((30, 20), (60, 0), (-120, 10), (60, -10)):
            xvfb.xdotool("mousemove_relative", "--", str(dx), str(dy))
            time.sleep(0.1)
        hold_key(xvfb, "Right", journal, 16)
        e2e.press_left_button(xvfb, until=journalled(journal, 1), what="the journal to hold the press")
        trace_shows(trace, "play after the START banner", in_play(0))
        strike(xvfb)
        for key, bit in (("Up", 2), ("Down", 4)):
            hold_key(xvfb, key, journal, bit)

        # Another window takes the focus for a while: the game stands still
        # and journals nothing. The pause is counted from the moment it has
        # stopped (the window system tells it a little later).
        session.keep(e2e.open_other_window(xvfb))
        e2e.focus_other_window(xvfb)
        journal_stands_still(journal)
        away = time.monotonic()
        time.sleep(1.5)
        back = time.monotonic()
        xvfb.xdotool("windowfocus", "--sync", window)
        paused = back - away

        # The computer's goal, the GOAL banner, the round started again as
        # the match did, another strike and goal.
        trace_shows(trace, "play after the first goal", in_play(1))
        strike(xvfb)
        hold_key(xvfb, "Left", journal, 8)
        trace_shows(trace, "the second goal", lambda state: int(state[1]) + int(state[2]) == 2)
        e2e.escape(xvfb, game, "ending the recorded match")
        played = time.monotonic() - started
        check_match(session, arguments, workdir, journal, trace, played, paused)


def check_match(session, arguments, workdir, journal, trace, played, paused):
    """The recorded match's journal and trace against each other, against
    vantar-sim and against the game's replay of the journal."""

    recorded = read(journal)
    traced = read(trace)
    lines = recorded.decode().splitlines()
    if not re.fullmatch(r"vantar-journal 1 seed \d+", lines[0]):
        raise Failure("the journal begins with %r" % lines[0])
    ticks = lines[1:]
    states = state_lines(traced)
    if len(states) != len(ticks):
        raise Failure("%d ticks journalled, %d traced" % (len(ticks), len(states)))
    # The game never runs faster than 50 ticks a second and not at all
    # without the focus: a journal of the pause too would be longer.
    most = (played - paused + 0.5) * TICKS_PER_SECOND
    if len(ticks) > most:
        raise Failure("%d ticks journalled in %.1f s with %.1f s paused" % (len(ticks), played, paused))
    # What was played: a press, mouse movement and each arrow, at least
    # two goals with their sound, Escape at the end.
    masks = [int(line.split()[2]) for line in ticks]
    held = 0
    for mask in masks:
        held |= mask
    if held != 63:
        raise Failure("the journal holds the inputs %d, not every one of the six" % held)
    if not any(line.split()[:2] != ["400", "300"] for line in ticks):
        raise Failure("no mouse movement journalled")
    last = states[-1].split()
    goals = int(last[1]) + int(last[2])
    if goals < 2 or traced.count(b"sound 1 100\n") != goals:
        raise Failure("the match ended %s - %s with %d goal sounds, not two goals or more"
                      % (last[1], last[2], traced.count(b"sound 1 100\n")))

    expect_same("vantar-sim's output on the journal", simulate(arguments.sim, journal), traced)
    replayed = replay(session, journal, os.path.join(workdir, "replay.trace"))
    expect_same("the replay's trace", replayed, traced)


# The most ticks one look at the journal may find added: far fewer than the
# second of ticks the game once gathered before writing them.
MOST_TICKS_AT_ONCE = TICKS_PER_SECOND // 2


def killed(arguments, workdir):
    """Killed in play: the journal keeps whole lines up to the last tick that
    ended, and replays up to there."""
    journal = os.path.join(workdir, "killed.journal")
    trace = os.path.join(workdir, "killed.trace")
    with e2e.GameOnXvfb(arguments.game, workdir, options=["--record", journal, "--trace", trace]) as session:
        xvfb, game = session.xvfb, session.game
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        trace_shows(trace, "the title screen", on_title)
        e2e.press_left_button(xvfb, until=journalled(journal, 1), what="the journal to hold the press")
        trace_shows(trace, "play after the START banner", in_play(0))
        strike(xvfb)
        # The journal on the disk grows with every tick in play, a few ticks
        # at a time however fast the game runs: no second gathered.
        added = []
        lines = read(journal).count(b"\n")
        watch_end = time.monotonic() + 3.5
        while time.monotonic() < watch_end:
            time.sleep(0.02)
            now = read(journal).count(b"\n")
            if now != lines:
                added.append(now - lines)
                lines = now
        if len(added) < 3 or max(added) > MOST_TICKS_AT_ONCE:
            raise Failure("in 3.5 s of play the journal grew %d times, by %s ticks"
                          % (len(added), ", ".join("%d" % n for n in added)))
        game.process.send_signal(signal.SIGKILL)
        game.wait("SIGKILL")
        recorded = read(journal)
        if not recorded.endswith(b"\n"):
            raise Failure("the killed journal ends inside a line")
        ticks = len(recorded.splitlines()) - 1
        simulated = simulate(arguments.sim, journal)
        if len(state_lines(simulated)) != ticks:
            raise Failure("vantar-sim played %d ticks of the %d kept" % (len(state_lines(simulated)), ticks))
        # The trace goes out at the same tick's end, right after the
        # journal, so it ends at the same tick or, killed between the two
        # writes, one before; where both go, they agree.
        traced = read(trace)
        if not 0 <= ticks - len(state_lines(traced)) <= 1:
            raise Failure("the killed game traced %d ticks and journalled %d" % (len(state_lines(traced)), ticks))
        common = min(len(traced), len(simulated))
        expect_same("vantar-sim's output on the killed journal", simulated[:common], traced[:common])
        expect_same("the replay of the killed journal",
                    replay(session, journal, os.path.join(workdir, "replay.trace")), simulated)


def locked(arguments, workdir):
    """Two games, one journal: the second refused before its prompt."""
    journal = os.path.join(workdir, "one.journal")
    trace = os.path.join(workdir, "one.trace")
    old = b"vantar-journal 1 seed 5\n" + TICK * 10
    with open(journal, "wb") as f:
        f.write(old)
    def second_refused(where):
        # The second game has no display: refused for the lock, it never
        # gets as far as saying that.
        for option, what, path in (("--record", "journal", journal), ("--trace", "trace", trace)):
            expect_refusal(arguments.game, "a second game's %s %s" % (option, where), [option, path], 1,
                           re.escape("vantar: the %s %s is already being written by another vantar" % (what, path)),
                           workdir)

    with e2e.GameOnXvfb(arguments.game, workdir, options=["--record", journal, "--trace", trace]) as session:
        xvfb, game = session.xvfb, session.game
        wait_for("the screen-mode prompt", lambda: xvfb.viewable_window_named("screen mode"))
        # The journal there before is held, untouched, while the first
        # game asks; the trace it has not made yet is anyone's until it does.
        expect_refusal(arguments.game, "a second game's --record at the first's prompt", ["--record", journal], 1,
                       re.escape("vantar: the journal %s is already being written by another vantar" % journal),
                       workdir)
        if read(journal) != old:
            raise Failure("the journal was changed while its game stood at the prompt")
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        trace_shows(trace, "the title screen", on_title)
        e2e.press_left_button(xvfb, until=journalled(journal, 1), what="the journal to hold the press")
        trace_shows(trace, "play after the START banner", in_play(0))
        second_refused("in the first's play")
        strike(xvfb)
        wait_for("the journal to hold the strike's movement",
                 lambda: any(line.split()[:2] != [b"400", b"300"] for line in read(journal).split(b"\n")[1:-1]))
        e2e.escape(xvfb, game, "ending the first game")
        if game.process.returncode != 0:
            raise Failure("the first game ended with status %d: %s" % (game.process.returncode, game.stderr()))
        expect_same("vantar-sim's output on the first game's journal", simulate(arguments.sim, journal), read(trace))

        # Killed while it holds both: nothing stale is left.
        game = session.start(["--record", journal, "--trace", trace])
        e2e.open_game_window(xvfb)
        trace_shows(trace, "the title screen", on_title)
        second_refused("while a game writes them")
        game.process.send_signal(signal.SIGKILL)
        game.wait("SIGKILL")
        expect_refusal(arguments.game, "a game after a killed one", ["--record", journal, "--trace", trace], 1,
                       "vantar: no display to open: .*", workdir)


HEADER = b"vantar-journal 1 seed 5\n"
TICK = b"400 300 0\n"

# name, journal's content, line number named, words of the message
BAD_JOURNALS = [
    ("empty file", b"", 1, "not a journal"),
    ("plain input, no header", TICK * 2, 1, "not a journal"),
    ("binary file", b"\x7fELF\x02\x01\x01\x00" + bytes(range(256)), 1, "not a journal"),
    ("header without seed", b"vantar-journal 1\n" + TICK, 1, "expected \"vantar-journal 1 seed N\""),
    ("header of another version", b"vantar-journal 2 seed 5\n" + TICK, 1, "version 2"),
    ("seed past 32 bits", b"vantar-journal 1 seed 4294967296\n" + TICK, 1, "seed must be a whole number"),
    ("negative seed", b"vantar-journal 1 seed -1\n" + TICK, 1, "seed must be a whole number"),
    ("two numbers", HEADER + TICK + b"400 300\n", 3, "expected three integers"),
    ("four numbers", HEADER + b"400 300 0 0\n", 2, "expected three integers"),
    ("not a number", HEADER + TICK * 3 + b"4OO 300 0\n", 5, "expected three integers"),
    ("number past int", HEADER + b"2147483648 300 0\n", 2, "expected three integers"),
    ("binary data", HEADER + TICK + b"400 \x00300 0\n", 3, "binary data"),
    ("overlong line", HEADER + b" " * 5000 + b"1 2 3\n", 2, "longer than 4096"),
]


def run_without_display(game, options, cwd):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    return subprocess.run([game, *options], cwd=cwd, env=env, capture_output=True, text=True, timeout=e2e.PATIENCE)


USAGE = "usage: vantar [--record FILE] [--replay FILE] [--trace FILE]"


def expect_refusal(game, name, options, status, pattern, cwd):
    """One line on stderr matching `pattern`, the status, and no further
    but the usage line after a bad command line: with no display named, a
    game that got as far as its window would say so instead."""
    result = run_without_display(game, options, cwd)
    lines = result.stderr.splitlines()
    if status == 2 and lines[1:] == [USAGE]:
        lines = lines[:1]
    if result.returncode != status or len(lines) != 1 or not re.fullmatch(pattern, lines[0]):
        raise Failure("%s: status %d and %r, not %d and one line like %r"
                      % (name, result.returncode, result.stderr, status, pattern))


def errors(arguments, workdir):
    for name, content, line, words in BAD_JOURNALS:
        path = os.path.join(workdir, "bad.journal")
        with open(path, "wb") as f:
            f.write(content)
        expect_refusal(arguments.game, name, ["--replay", path], 2,
                       re.escape("vantar: %s: line %d: " % (path, line)) + ".*" + re.escape(words) + ".*", workdir)

    # An input that never ends, nor ever sends a newline: refused at once.
    expect_refusal(arguments.game, "endless input", ["--replay", "/dev/zero"], 2,
                   re.escape("vantar: /dev/zero: line 1: longer than 4096 characters"), workdir)

    missing = os.path.join(workdir, "none", "match.journal")
    expect_refusal(arguments.game, "journal to replay missing", ["--replay", missing], 2,
                   re.escape("vantar: cannot read the journal %s: No such file or directory" % missing), workdir)
    for option, what in (("--record", "journal"), ("--trace", "trace")):
        expect_refusal(arguments.game, "%s into a missing folder" % option, [option, missing], 1,
                       re.escape("vantar: cannot write the %s %s: No such file or directory" % (what, missing)),
                       workdir)
        expect_refusal(arguments.game, "%s without a file" % option, [option], 2,
                       re.escape("vantar: %s needs a file name (see --help)" % option), workdir)
    # A bad replay is refused before the journal to record is made.
    record = os.path.join(workdir, "new.journal")
    expect_refusal(arguments.game, "bad replay with a recording", ["--record", record, "--replay", missing], 2,
                   "vantar: cannot read the journal .*", workdir)
    if os.path.exists(record):
        raise Failure("a refused replay still made the journal to record")
    file_cases(arguments.game, workdir)


def file_cases(game, workdir):
    """What a new player may type, each case against an existing journal
    and trace that must come out of it byte for byte as they went in."""
    journal = os.path.join(workdir, "m.journal")
    trace = os.path.join(workdir, "m.trace")
    kept = b"vantar-journal 1 seed 5\n" + TICK * 300
    folder = os.path.join(workdir, "data")
    os.makedirs(os.path.join(folder, "sub"), exist_ok=True)
    same = os.path.join(folder, "sub", "..", "..", "m.journal")
    linked = os.path.join(workdir, "linked.journal")
    is_folder = re.escape(": %s" % os.strerror(errno.EISDIR))
    no_display = "vantar: no display to open: .*xvfb-run.*"
    cases = [
        ("replayed and recorded", ["--replay", journal, "--record", journal], 2,
         re.escape("vantar: --replay %s and --record %s name the same file: give each its own" % (journal, journal))),
        ("replayed and traced by another name", ["--replay", journal, "--trace", same], 2,
         ".* name the same file: .*"),
        ("recorded over a hard link to the replay", ["--record", linked, "--replay", journal], 2,
         ".* name the same file: .*"),
        ("a failed start with a recording", ["--record", journal], 1, no_display),
        ("a failed start with a replay, a recording and a trace",
         ["--replay", journal, "--record", linked + ".new", "--trace", trace], 1, no_display),
        ("a folder to replay", ["--replay", folder], 2, re.escape("vantar: cannot read the journal " + folder) + is_folder),
        ("a folder to record into", ["--record", folder], 1, re.escape("vantar: cannot write the journal " + folder) + is_folder),
        ("a mistyped option", ["--recrod", journal], 2, re.escape("vantar: unknown option '--recrod' (see --help)")),
        ("an option with its file after '='", ["--record=" + journal], 2,
         re.escape("vantar: '--record=%s': the file goes in the next argument" % journal) + ".*"),
        ("a short option", ["-v"], 2, re.escape("vantar: unknown option '-v' (see --help)")),
        ("a plain argument, ignored", ["m.journal"], 1, no_display),
        ("an option after --, ignored", ["--", "--recrod"], 1, no_display),
    ]
    for name, options, status, pattern in cases:
        for path, content in ((journal, kept), (trace, b"0 0 0 1\n")):
            with open(path, "wb") as f:
                f.write(content)
        if os.path.exists(linked):
            os.remove(linked)
        os.link(journal, linked)
        expect_refusal(game, name, options, status, pattern, workdir)
        if read(journal) != kept or read(trace) != b"0 0 0 1\n":
            raise Failure("%s: an existing file was changed" % name)
        if os.path.exists(linked + ".new"):
            raise Failure("%s: a journal was made by a start that failed" % name)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("match", "killed", "locked"):
        command = commands.add_parser(name)
        command.add_argument("game")
        command.add_argument("sim")
    commands.add_parser("errors").add_argument("game")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    run = {"match": match, "killed": killed, "locked": locked, "errors": errors}[arguments.command]
    return e2e.run_in_workdir(run, arguments, "vantar-journal-", keep=e2e.keep_last_screenshot)


if __name__ == "__main__":
    sys.exit(main())
