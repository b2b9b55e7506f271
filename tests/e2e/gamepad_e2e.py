#!/usr/bin/env python3
"""A game pad end to end: SDL's virtual joystick (virtual_pad.c, preloaded)
plays a match in the real game on a private Xvfb.

  gamepad_e2e.py GAME SIM PAD   the pad plugged in on the title screen; its
                                south button starts; the left stick moves the
                                racket both ways, the right stick raises the
                                camera; unplugged with the stick held, the
                                racket stops; plugged in again, Start ends the
                                game with status 0; the recorded journal
                                plays in vantar-sim to the game's trace
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import journal_e2e as journal  # noqa: E402
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402

# SDL's game controller buttons, as bits of the pad file's mask.
BUTTON_A = 1 << 0
BUTTON_START = 1 << 6
FULL = 32767


class Pad:
    """The file virtual_pad.c follows: each state a new line, put in place
    whole."""

    def __init__(self, path):
        self.path = path
        self.seq = 0
        self.set(plugged=False)

    def set(self, plugged=True, left=(0, 0), right=(0, 0), buttons=0):
        self.seq += 1
        temporary = self.path + ".new"
        with open(temporary, "w") as f:
            f.write("%d %d %d %d %d %d %d\n" % (self.seq, int(plugged), left[0], left[1], right[0], right[1], buttons))
        os.replace(temporary, self.path)


def field(trace, index):
    states = journal.state_lines(journal.read(trace))
    return float(states[-1].split()[index]) if states else None


RACKET_X, RACKET_DX, PITCH = 8, 10, 17


def run(arguments, workdir):
    record = os.path.join(workdir, "pad.journal")
    trace = os.path.join(workdir, "pad.trace")
    pad = Pad(os.path.join(workdir, "pad"))
    xvfb = e2e.Xvfb()
    env = dict(xvfb.env, LD_PRELOAD=arguments.pad, VANTAR_TEST_PAD=pad.path,
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    game = None
    try:
        game = e2e.Game(env, arguments.game, workdir, options=["--record", record, "--trace", trace])
        window = e2e.open_game_window(xvfb)
        wait_for("the game window to take the keyboard", lambda: xvfb.focus() == int(window, 16))
        journal.trace_shows(trace, "the title screen", journal.on_title)
        # Plugged in while the game runs, the south button held until the
        # match starts.
        pad.set()
        pad.set(buttons=BUTTON_A)
        journal.trace_shows(trace, "the START banner after the south button", lambda s: s[3] != "0")
        pad.set()
        journal.trace_shows(trace, "play after the START banner", journal.in_play(0))

        # The left stick: pushed right the racket goes toward -x (the mouse
        # moved right), pushed left back again.
        start = field(trace, RACKET_X)
        pad.set(left=(FULL, 0))
        wait_for("the racket to move with the stick pushed right",
                 lambda: field(trace, RACKET_X) < start - 0.5, seconds=15)
        pad.set(left=(-FULL, 0))
        wait_for("the racket to move back with the stick pushed left",
                 lambda: field(trace, RACKET_X) > start - 0.1, seconds=15)
        # Within the dead zone it stands still.
        pad.set(left=(3000, -3000))
        wait_for("the racket to stand still with the stick at rest", lambda: field(trace, RACKET_DX) == 0, seconds=15)

        # The right stick pushed up raises the camera, as the Up key does.
        pitch = field(trace, PITCH)
        pad.set(right=(0, -FULL))
        wait_for("the camera to rise with the right stick up", lambda: field(trace, PITCH) > pitch + 0.2, seconds=15)

        # Unplugged with the stick held: the game lets the pad go, and the
        # racket stops.
        pad.set(left=(FULL, 0))
        wait_for("the racket to move again", lambda: field(trace, RACKET_DX) < 0, seconds=15)
        pad.set(plugged=False, left=(FULL, 0))
        wait_for("the racket to stop with the pad unplugged", lambda: field(trace, RACKET_DX) == 0, seconds=15)

        # Plugged in again, Start ends the game as Escape does.
        pad.set()
        pad.set(buttons=BUTTON_START)
        status = game.wait("Start was pressed", seconds=15)
        if status != 0:
            raise Failure("Start ended the game with status %d: %s" % (status, game.stderr()))
    finally:
        if game:
            game.stop()
        xvfb.stop()

    ticks = journal.read(record).decode().splitlines()[1:]
    if not any(int(line.split()[0]) > 400 for line in ticks):
        raise Failure("no cursor movement right of the centre journalled")
    journal.expect_same("vantar-sim's output on the pad's journal",
                        journal.simulate(arguments.sim, record), journal.read(trace))


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("sim")
    parser.add_argument("pad")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    return e2e.run_in_workdir(run, arguments, "vantar-pad-", keep=e2e.keep_last_screenshot)


if __name__ == "__main__":
    sys.exit(main())
