#!/usr/bin/env python3
"""Start-up time, frame pacing and peak memory of the real game under Xvfb.

  pacing.py GAME FRAME_TRACE_LIB [--seconds 60] [--startups 5]

The game runs from the repository root with bench/pacing's frame_trace
preloaded (it notes the clock at each presented frame and around the
screen-mode prompt). Start-up is the time from just before the process is
made to the first presented frame, less the time the prompt stood open,
over several runs. Pacing is one match played for SECONDS with the mouse
moving: the intervals between presented frames, and the share within 0.5 ms
of 20 ms. Prints one "name value" line a figure.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "faults"))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import vantar_e2e as e2e  # noqa: E402
from faults import open_game_window, settled  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402


def read_trace(path):
    prompt, frames, slots, rss = None, [], [], None
    with open(path) as trace:
        for line in trace:
            fields = line.split()
            if fields[0] == "prompt":
                prompt = (int(fields[1]), int(fields[2]))
            elif fields[0] == "frame":
                frames.append(int(fields[1]))
            elif fields[0] == "slot":
                slots.append(int(fields[1]))
            elif fields[0] == "peak_rss_kb":
                rss = int(fields[1])
    return prompt, frames, slots, rss


def run_game(arguments, workdir, name, session):
    """Runs the game once on its own Xvfb; `session` drives it once its
    window is up. Returns the start instant and the trace."""
    trace = os.path.join(workdir, name + ".trace")
    xvfb = e2e.Xvfb()
    process = None
    try:
        env = dict(xvfb.env, LD_PRELOAD=arguments.trace_lib, VANTAR_FRAME_TRACE=trace)
        started = time.monotonic_ns()
        process = subprocess.Popen([arguments.game], cwd=REPO_ROOT, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        open_game_window(xvfb, 20)
        session(xvfb)
        xvfb.xdotool("key", "Escape")
        if process.wait(30) != 0:
            raise Failure("%s: the game ended with status %d" % (name, process.returncode))
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        xvfb.stop()
    return started, read_trace(trace)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def startup(arguments, workdir):
    times, before_prompt, after_prompt = [], [], []
    for run in range(arguments.startups):
        # The first frame is presented soon after the window shows.
        started, (prompt, frames, _, _) = run_game(arguments, workdir, "startup%d" % run, lambda xvfb: time.sleep(0.5))
        if not prompt or not frames:
            raise Failure("start-up run %d: no prompt or no frame in the trace" % run)
        before_prompt.append((prompt[0] - started) / 1e6)
        after_prompt.append((frames[0] - prompt[1]) / 1e6)
        times.append(before_prompt[-1] + after_prompt[-1])
    print("startup_ms_median %.1f" % percentile(times, 0.5))
    print("startup_before_prompt_ms_median %.1f" % percentile(before_prompt, 0.5))
    print("startup_after_prompt_ms_median %.1f" % percentile(after_prompt, 0.5))
    print("startup_ms_min %.1f" % min(times))
    print("startup_ms_max %.1f" % max(times))


def pacing(arguments, workdir):
    marks = {}

    def play(xvfb):
        xvfb.xdotool("mousemove", "--sync", "400", "300")
        e2e.press_left_button(xvfb)
        marks["begin"] = time.monotonic_ns()
        steer = random.Random(7)
        deadline = time.monotonic() + arguments.seconds
        while time.monotonic() < deadline:
            # A hand on the mouse: small moves twice a second.
            xvfb.xdotool("mousemove_relative", "--", str(steer.randint(-30, 30)), str(steer.randint(-20, 20)))
            time.sleep(0.5)
        marks["end"] = time.monotonic_ns()

    _, (_, frames, slots, rss) = run_game(arguments, workdir, "pacing", play)
    # From the click to the last steer: the match in play and its banners.
    # "slot": where each frame's wait ended (the pacing itself); "present":
    # where each frame reached the window (the pacing plus the drawing).
    for name, marks_of in (("slot", slots), ("present", frames)):
        played = [t for t in marks_of if marks["begin"] <= t <= marks["end"]]
        intervals = [(b - a) / 1e6 for a, b in zip(played, played[1:])]
        if len(intervals) < 100:
            raise Failure("only %d %s marks in %d s of play" % (len(played), name, arguments.seconds))
        within = sum(1 for i in intervals if abs(i - 20.0) <= 0.5)
        print("%s_frames %d" % (name, len(intervals)))
        print("%s_interval_min_ms %.3f" % (name, min(intervals)))
        print("%s_interval_median_ms %.3f" % (name, percentile(intervals, 0.5)))
        print("%s_interval_p99_ms %.3f" % (name, percentile(intervals, 0.99)))
        print("%s_interval_max_ms %.3f" % (name, max(intervals)))
        print("%s_within_half_ms_pct %.2f" % (name, 100.0 * within / len(intervals)))
    print("peak_rss_kb %d" % rss)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("trace_lib")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--startups", type=int, default=5)
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    arguments.trace_lib = os.path.abspath(arguments.trace_lib)
    workdir = tempfile.mkdtemp(prefix="vantar-pacing-")
    try:
        startup(arguments, workdir)
        pacing(arguments, workdir)
    except Failure as failure:
        print("FAIL: %s (files kept in %s)" % (failure, workdir), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
