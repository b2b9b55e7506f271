#!/usr/bin/env python3
"""Start-up time, frame pacing and peak memory of the real game under Xvfb,
and its frame rate in full screen.

  pacing.py GAME FRAME_TRACE_LIB [--seconds 60] [--startups 5] [--startup-only]
            [--versus OTHER_GAME] [--game-cpus 0,1] [--server-cpus 2]
  pacing.py GAME FRAME_TRACE_LIB --fullscreen WIDTHxHEIGHT [--seconds 20]
            [--game-cpus 0,1] [--server-cpus 2] [--manager matchbox-window-manager]
  pacing.py GAME FRAME_TRACE_LIB --window-versus-full 1920x1080,2560x1440
            [--rounds 3] [--seconds 8] [--game-cpus 0,1] [--server-cpus 2]
  pacing.py GAME FRAME_TRACE_LIB --cold-versus-warm [--startups 5]
            [--answer-after 1.0] [--fullscreen WIDTHxHEIGHT] [--game-cpus 0,1]
            [--server-cpus 2]
  pacing.py GAME FRAME_TRACE_LIB --sleep-versus-spin [--rounds 3] [--seconds 20]
            [--game-cpus 0,1] [--server-cpus 2]

The game runs from the repository root with bench/pacing's frame_trace
preloaded (it notes the clock at each presented frame and around the
screen-mode prompt). Start-up is the time from just before the process is
made to the first presented frame, less the time the prompt stood open:
once with Mesa's shader cache empty, then over several runs with it filled;
beside it, when the prompt's box came on the screen. Pacing is one match
played for SECONDS with the mouse moving: the intervals between presented
frames, and the share within 0.5 ms of 20 ms. Prints one "name value" line
a figure.

With --fullscreen the prompt is answered Yes on a screen of that size under a
small window manager, a match is played for SECONDS, and the presented frames
per second are counted (the whole run's median over one-second windows, and
the run's mean). The game runs on --game-cpus with LP_NUM_THREADS set to
their count; the X server, the manager and xdotool on --server-cpus.

With --window-versus-full the frame cost (from the end of a frame's wait
to the end of its present) is measured in the 800 x 600 window and full
screen on each screen size, the two modes started in turn. With
--cold-versus-warm starts with an empty shader cache alternate with starts
that find it filled, in the window or, with --fullscreen, the prompt answered
Yes on a screen of that size. --answer-after holds the prompt open that long from the
process start, as a person reading it would (not counted in a start-up).

With --sleep-versus-spin a match in the window is played for SECONDS with
the frame wait of today (a sleep, then a spin of its last stretch) and with
the wait that spins the whole slot (VANTAR_FRAME_WAIT=spin), in turn
--rounds times: for each wait the share of slot intervals within 0.5 ms of
20 ms, and the processor time of the main thread and of the whole game
against the time played.
"""
import argparse
import os
import random
import shutil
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


def read_trace(path, swaps=None):
    """The prompt's span, the presented frames, the slot ends and the peak
    resident size; each swap's (begin, end) goes to `swaps` when given."""
    prompt, frames, slots, rss = None, [], [], None
    with open(path) as trace:
        for line in trace:
            fields = line.split()
            if fields[0] == "prompt":
                prompt = (int(fields[1]), int(fields[2]))
            elif fields[0] == "frame":
                frames.append(int(fields[1]))
                if swaps is not None:
                    swaps.append((int(fields[2]), int(fields[1])))
            elif fields[0] == "slot":
                slots.append(int(fields[1]))
            elif fields[0] == "peak_rss_kb":
                rss = int(fields[1])
    return prompt, frames, slots, rss


def first_map(trace):
    """The instant the first window of the run was mapped (the prompt's),
    from the lines every process of the game appends beside the trace."""
    try:
        with open(trace + ".maps") as maps:
            return min(int(line.split()[1]) for line in maps)
    except (OSError, ValueError):
        return None


def pinned(cpus):
    return ["taskset", "-c", cpus] if cpus else []


def run_game(arguments, workdir, name, session, screen=None, game=None, full=True, env_changes=None):
    """Runs the game (or `game`) once on its own Xvfb; `session` drives it
    once its window is up. With `screen` ("WxH") the server has that size, a
    window manager runs and the prompt is answered Yes; when not `full` the
    prompt is answered No, with no manager (which would stretch the window).
    `env_changes` go into the game's environment; a session that takes two
    arguments is also handed the game's process. Returns the start instant
    and the trace."""
    trace = os.path.join(workdir, name + ".trace")
    if arguments.server_cpus:
        # The server and everything started to drive it inherit this.
        os.sched_setaffinity(0, [int(c) for c in arguments.server_cpus.split(",")])
    xvfb = e2e.Xvfb(screen) if screen else e2e.Xvfb()
    process = manager = None
    try:
        env = dict(xvfb.env, LD_PRELOAD=arguments.trace_lib, VANTAR_FRAME_TRACE=trace, **(env_changes or {}))
        if arguments.game_cpus:
            env["LP_NUM_THREADS"] = str(len(arguments.game_cpus.split(",")))
        if screen and full:
            manager = e2e.start_window_manager(xvfb, arguments.manager)
        started = time.monotonic_ns()
        process = subprocess.Popen(pinned(arguments.game_cpus) + [game or arguments.game], cwd=REPO_ROOT, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A person reads the box before answering; the time it stands open
        # is not counted, what the game does meanwhile is.
        time.sleep(arguments.answer_after)
        if screen:
            e2e.answer_prompt(xvfb, "Return" if full else "Escape")
            wait_for("the game window", settled(lambda: xvfb.viewable_window_named("vantar")), seconds=20)
        else:
            open_game_window(xvfb, 20)
        if session.__code__.co_argcount == 2:
            session(xvfb, process)
        else:
            session(xvfb)
        xvfb.xdotool("key", "Escape")
        if process.wait(30) != 0:
            raise Failure("%s: the game ended with status %d" % (name, process.returncode))
    finally:
        e2e.end_process(process)
        e2e.end_process(manager)
        xvfb.stop()
    return started, read_trace(trace)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def startup(arguments, workdir):
    """The first start finds Mesa's shader cache empty (a cache folder of its
    own); the others find what it left there, as every later start of the
    game on a machine does. With --versus the other build starts after each
    start of the game, with a cache of its own, so that the machine's load
    falls on both alike; its figures are prefixed "versus_"."""
    games = [("startup", arguments.game)]
    if arguments.versus:
        games.append(("versus_startup", arguments.versus))
    figures = {prefix: {"times": [], "before": [], "after": [], "shown": [], "cold": None} for prefix, _ in games}
    for run in range(arguments.startups + 1):
        for prefix, game in games:
            os.environ["MESA_SHADER_CACHE_DIR"] = os.path.join(workdir, prefix + "-shader-cache")
            name = "%s%d" % (prefix, run)
            # The first frame is presented soon after the window shows.
            started, (prompt, frames, _, _) = run_game(arguments, workdir, name, lambda xvfb: time.sleep(0.5), game=game)
            if not prompt or not frames:
                raise Failure("%s run %d: no prompt or no frame in the trace" % (prefix, run))
            total = (prompt[0] - started + frames[0] - prompt[1]) / 1e6
            mine = figures[prefix]
            if run == 0:
                mine["cold"] = total
                continue
            mine["before"].append((prompt[0] - started) / 1e6)
            # The box on the screen: whatever runs beside it must not hold it back.
            mapped = first_map(os.path.join(workdir, name + ".trace"))
            if mapped:
                mine["shown"].append((mapped - started) / 1e6)
            mine["after"].append((frames[0] - prompt[1]) / 1e6)
            mine["times"].append(total)
    del os.environ["MESA_SHADER_CACHE_DIR"]
    for prefix, _ in games:
        mine = figures[prefix]
        print("%s_cold_cache_ms %.1f" % (prefix, mine["cold"]))
        print("%s_ms_median %.1f" % (prefix, percentile(mine["times"], 0.5)))
        print("%s_before_prompt_ms_median %.1f" % (prefix, percentile(mine["before"], 0.5)))
        print("%s_after_prompt_ms_median %.1f" % (prefix, percentile(mine["after"], 0.5)))
        if mine["shown"]:
            print("%s_prompt_shown_ms_median %.1f" % (prefix, percentile(mine["shown"], 0.5)))
        print("%s_ms_min %.1f" % (prefix, min(mine["times"])))
        print("%s_ms_max %.1f" % (prefix, max(mine["times"])))


def cold_versus_warm(arguments, workdir):
    """The first start a player ever makes (Mesa's shader cache empty) beside
    a later one (the cache filled by an earlier start), in turn --startups
    times, so that the machine's load falls on both alike: the medians of
    each, their ratio, and the lowest and highest of each."""
    starts = {"cold": [], "warm": []}
    warm_cache = os.path.join(workdir, "warm-shader-cache")
    for run in range(arguments.startups + 1):
        for kind in ("cold", "warm"):
            if run == 0 and kind == "cold":
                continue  # the first round only fills the warm cache
            cache = warm_cache if kind == "warm" else os.path.join(workdir, "cold-shader-cache-%d" % run)
            os.environ["MESA_SHADER_CACHE_DIR"] = cache
            name = "%s%d" % (kind, run)
            started, (prompt, frames, _, _) = run_game(arguments, workdir, name, lambda xvfb: time.sleep(0.5),
                                                       screen=arguments.fullscreen)
            if not prompt or not frames:
                raise Failure("%s start %d: no prompt or no frame in the trace" % (kind, run))
            if run > 0:
                starts[kind].append((prompt[0] - started + frames[0] - prompt[1]) / 1e6)
    del os.environ["MESA_SHADER_CACHE_DIR"]
    for kind in ("cold", "warm"):
        print("%s_start_ms_median %.1f" % (kind, percentile(starts[kind], 0.5)))
        print("%s_start_ms_min %.1f" % (kind, min(starts[kind])))
        print("%s_start_ms_max %.1f" % (kind, max(starts[kind])))
    print("cold_warm_ratio %.2f" % (percentile(starts["cold"], 0.5) / percentile(starts["warm"], 0.5)))


def steer(xvfb, seconds, marks):
    """A hand on the mouse for `seconds`: small moves twice a second; the
    clock at its first and last move go to marks["begin"] and marks["end"]."""
    marks["begin"] = time.monotonic_ns()
    moves = random.Random(7)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        xvfb.xdotool("mousemove_relative", "--", str(moves.randint(-30, 30)), str(moves.randint(-20, 20)))
        time.sleep(0.5)
    marks["end"] = time.monotonic_ns()


def slot_figures(name, marks_of, marks, seconds):
    """The intervals between the marks within the play, in ms, and the
    share of them within 0.5 ms of 20 ms."""
    played = [t for t in marks_of if marks["begin"] <= t <= marks["end"]]
    intervals = [(b - a) / 1e6 for a, b in zip(played, played[1:])]
    if len(intervals) < 100:
        raise Failure("only %d %s marks in %d s of play" % (len(played), name, seconds))
    within = sum(1 for i in intervals if abs(i - 20.0) <= 0.5)
    return intervals, 100.0 * within / len(intervals)


def processor_seconds(pid, thread=None):
    """The processor time of a process (all its threads) or of one of its
    threads so far."""
    path = "/proc/%d/task/%d/stat" % (pid, thread) if thread else "/proc/%d/stat" % pid
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sleep_versus_spin(arguments, workdir):
    """The two frame waits in turn, the order swapped every round, on the
    same processors, so that the machine's load falls on both alike."""
    waits = {"sleep": {}, "spin": {"VANTAR_FRAME_WAIT": "spin"}}
    figures = {wait: {"within": [], "intervals": [], "main": [], "game": []} for wait in waits}
    for round_number in range(arguments.rounds):
        order = ("sleep", "spin") if round_number % 2 == 0 else ("spin", "sleep")
        for wait in order:
            marks = {}
            used = {}

            def play(xvfb, process):
                xvfb.xdotool("mousemove", "--sync", "400", "300")
                e2e.press_left_button(xvfb)
                time.sleep(2.0)  # past the START banner
                begin = time.monotonic(), processor_seconds(process.pid, process.pid), processor_seconds(process.pid)
                steer(xvfb, arguments.seconds, marks)
                end = time.monotonic(), processor_seconds(process.pid, process.pid), processor_seconds(process.pid)
                used["main"] = (end[1] - begin[1]) / (end[0] - begin[0])
                used["game"] = (end[2] - begin[2]) / (end[0] - begin[0])

            _, (_, _, slots, _) = run_game(arguments, workdir, "%s%d" % (wait, round_number), play,
                                           env_changes=waits[wait])
            intervals, within = slot_figures("slot", slots, marks, arguments.seconds)
            mine = figures[wait]
            mine["within"].append(within)
            mine["intervals"] += intervals
            mine["main"].append(used["main"])
            mine["game"].append(used["game"])
    for wait in waits:
        mine = figures[wait]
        print("%s_slot_frames %d" % (wait, len(mine["intervals"])))
        print("%s_slot_within_half_ms_pct %.2f" % (wait, 100.0 * sum(1 for i in mine["intervals"]
                                                                   if abs(i - 20.0) <= 0.5) / len(mine["intervals"])))
        print("%s_slot_within_half_ms_pct_rounds %.2f %.2f" % (wait, min(mine["within"]), max(mine["within"])))
        print("%s_slot_interval_p99_ms %.3f" % (wait, percentile(mine["intervals"], 0.99)))
        print("%s_slot_interval_max_ms %.3f" % (wait, max(mine["intervals"])))
        print("%s_main_thread_cpu_pct %.1f" % (wait, 100.0 * percentile(mine["main"], 0.5)))
        print("%s_game_cpu_pct %.1f" % (wait, 100.0 * percentile(mine["game"], 0.5)))
    print("main_thread_cpu_ratio %.2f" % (percentile(figures["sleep"]["main"], 0.5) /
                                         percentile(figures["spin"]["main"], 0.5)))


def pacing(arguments, workdir):
    marks = {}

    def play(xvfb):
        xvfb.xdotool("mousemove", "--sync", "400", "300")
        e2e.press_left_button(xvfb)
        steer(xvfb, arguments.seconds, marks)

    _, (_, frames, slots, rss) = run_game(arguments, workdir, "pacing", play)
    # From the click to the last steer: the match in play and its banners.
    # "slot": where each frame's wait ended (the pacing itself); "present":
    # where each frame reached the window (the pacing plus the drawing).
    for name, marks_of in (("slot", slots), ("present", frames)):
        intervals, within = slot_figures(name, marks_of, marks, arguments.seconds)
        print("%s_frames %d" % (name, len(intervals)))
        print("%s_interval_min_ms %.3f" % (name, min(intervals)))
        print("%s_interval_median_ms %.3f" % (name, percentile(intervals, 0.5)))
        print("%s_interval_p99_ms %.3f" % (name, percentile(intervals, 0.99)))
        print("%s_interval_max_ms %.3f" % (name, max(intervals)))
        print("%s_within_half_ms_pct %.2f" % (name, within))
    print("peak_rss_kb %d" % rss)


def frame_costs(arguments, workdir, name, screen, full):
    """One match on a screen of `screen`, full screen or in the 800 x 600
    window, played for --seconds: the presented frames, and each frame's
    drawing (from the end of its slot's wait to the present) and present
    (the swap, which waits for the software renderer and hands the picture
    to the server), in ms."""
    marks = {}

    def play(xvfb):
        time.sleep(1.0)  # the title screen, and the window settled at its size
        # The click on the window, wherever the server put it.
        xvfb.xdotool("mousemove", "--window", xvfb.viewable_window_named("vantar"), "400", "300")
        e2e.press_left_button(xvfb)
        time.sleep(2.0)  # past the START banner
        steer(xvfb, arguments.seconds, marks)

    _, (_, frames, slots, _) = run_game(arguments, workdir, name, play, screen=screen, full=full)
    played = [t for t in frames if marks["begin"] <= t <= marks["end"]]
    if len(played) < 2:
        raise Failure("only %d presented frames in %d s of play (%s)" % (len(played), arguments.seconds, name))
    swaps = []
    read_trace(os.path.join(workdir, name + ".trace"), swaps)
    drawing, presenting = [], []
    at = 0
    for slot in slots:
        while at < len(swaps) and swaps[at][0] < slot:
            at += 1
        if at < len(swaps) and marks["begin"] <= slot <= marks["end"]:
            drawing.append((swaps[at][0] - slot) / 1e6)
            presenting.append((swaps[at][1] - swaps[at][0]) / 1e6)
    return {"marks": marks, "played": played, "drawing": drawing, "present": presenting}


def fullscreen(arguments, workdir):
    run = frame_costs(arguments, workdir, "fullscreen", arguments.fullscreen, True)
    marks, played = run["marks"], run["played"]
    per_second = []
    second = marks["begin"]
    while second + 1e9 <= marks["end"]:
        per_second.append(sum(1 for t in played if second <= t < second + 1e9))
        second += 1e9
    print("fullscreen_drawing_ms_median %.2f" % percentile(run["drawing"], 0.5))
    print("fullscreen_swap_ms_median %.2f" % percentile(run["present"], 0.5))
    print("fullscreen_fps_median %d" % percentile(per_second, 0.5))
    print("fullscreen_fps_min %d" % min(per_second))
    print("fullscreen_fps_mean %.1f" % ((len(played) - 1) / ((played[-1] - played[0]) / 1e9)))


def window_versus_full(arguments, workdir):
    """The frame cost (drawing plus present) in the window and full screen
    on each screen size, the two modes started in turn --rounds times (the
    order swapped every round), so that the machine's load falls on both
    alike. Per size: the medians of each mode over all its frames, their
    ratio, and the lowest and highest ratio of one round's pair."""
    for screen in arguments.screens.split(","):
        costs = {"window": [], "full": []}
        parts = {"window": ([], []), "full": ([], [])}
        ratios = []
        for round_number in range(arguments.rounds):
            order = ("window", "full") if round_number % 2 == 0 else ("full", "window")
            medians = {}
            for mode in order:
                run = frame_costs(arguments, workdir, "%s-%s-%d" % (mode, screen, round_number), screen,
                                  mode == "full")
                total = [d + p for d, p in zip(run["drawing"], run["present"])]
                costs[mode] += total
                parts[mode][0].extend(run["drawing"])
                parts[mode][1].extend(run["present"])
                medians[mode] = percentile(total, 0.5)
            ratios.append(medians["full"] / medians["window"])
        key = screen.replace("x", "_")
        for mode in ("window", "full"):
            print("%s_%s_frame_ms_median %.2f" % (mode, key, percentile(costs[mode], 0.5)))
            print("%s_%s_frame_ms_p90 %.2f" % (mode, key, percentile(costs[mode], 0.9)))
            print("%s_%s_drawing_ms_median %.2f" % (mode, key, percentile(parts[mode][0], 0.5)))
            print("%s_%s_present_ms_median %.2f" % (mode, key, percentile(parts[mode][1], 0.5)))
        print("ratio_%s %.2f" % (key, percentile(costs["full"], 0.5) / percentile(costs["window"], 0.5)))
        print("ratio_%s_rounds %.2f %.2f" % (key, min(ratios), max(ratios)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("trace_lib")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--startups", type=int, default=5)
    parser.add_argument("--fullscreen", metavar="WIDTHxHEIGHT")
    parser.add_argument("--startup-only", action="store_true")
    parser.add_argument("--cold-versus-warm", action="store_true",
                        help="starts with an empty shader cache and with a filled one, in turn")
    parser.add_argument("--versus", metavar="OTHER_GAME")
    parser.add_argument("--game-cpus", default="")
    parser.add_argument("--server-cpus", default="")
    parser.add_argument("--manager", default="matchbox-window-manager")
    parser.add_argument("--window-versus-full", metavar="SIZES", dest="screens",
                        help="comma-separated WIDTHxHEIGHT screens: window and full screen in turn on each")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--sleep-versus-spin", action="store_true",
                        help="the frame wait of today and the one that spins the whole slot, in turn")
    parser.add_argument("--answer-after", type=float, default=0.0, metavar="SECONDS",
                        help="answer the screen-mode prompt no sooner than SECONDS after the process start")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)
    arguments.trace_lib = os.path.abspath(arguments.trace_lib)
    if arguments.versus:
        arguments.versus = os.path.abspath(arguments.versus)
    workdir = tempfile.mkdtemp(prefix="vantar-pacing-")
    try:
        if arguments.screens:
            window_versus_full(arguments, workdir)
        elif arguments.sleep_versus_spin:
            sleep_versus_spin(arguments, workdir)
        elif arguments.cold_versus_warm:
            cold_versus_warm(arguments, workdir)
        elif arguments.fullscreen:
            fullscreen(arguments, workdir)
        elif arguments.startup_only:
            startup(arguments, workdir)
        else:
            startup(arguments, workdir)
            pacing(arguments, workdir)
    except Failure as failure:
        print("FAIL: %s (files kept in %s)" % (failure, workdir), file=sys.stderr)
        return 1
    # The traces and shader caches of a run that measured what it should.
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
