#!/usr/bin/env python3
"""Online play end to end: two real games, each on its own private Xvfb and
driven by xdotool, meeting through a real nats-server of the test's own (on
ports it picks itself).

  net_e2e.py meet GAME SIM          they meet, play a while and end; both
                                    journals replay through vantar-sim into
                                    the same match, equal to both traces
  net_e2e.py guest-killed GAME SIM  the guest killed with SIGKILL in play: the
                                    host says the other player left within
                                    2 s, ends with status 0, journal whole
  net_e2e.py relay-killed GAME SIM  the relay killed in play: both say so
                                    within 2 s, status 0, journals whole
  net_e2e.py no-relay GAME          no relay at the address: one line naming
                                    it, status 1
  net_e2e.py full-room GAME         a third game joining a full room is
                                    refused with a message
  net_e2e.py delay GAME SIM         the guest behind a link of 50 ms each way
                                    with 10 ms of jitter (a delaying proxy):
                                    the match agrees and keeps its pace
  net_e2e.py cluster GAME SIM       the players on two servers of a
                                    three-server cluster (routes)
  net_e2e.py wine-guest GAME SIM ZIP
                                    the guest the zip's vantar.exe under wine
                                    (VANTAR_WINE_RUN, VANTAR_WINE_TEMPLATE)

The same relay set-ups between two tests/net/relay_peer processes, which
speak through the game's relay code (net/relay.h), one echoing what the
other sends a tick apart:

  net_e2e.py link-delay PEER        the probe behind the delaying proxy: every
                                    message back whole and in order, round
                                    trips of the two 50 ms legs
  net_e2e.py link-cluster PEER      probe and echo on two servers of a
                                    three-server cluster
  net_e2e.py link-killed PEER       the relay killed: both say so within 2 s
  net_e2e.py relay-script PEER      scripts/relay.sh: where it listens, a link
                                    through it, nothing left once it ends
  net_e2e.py link-wine PEER.exe WINE_RUN
                                    both ends the Windows build under wine
                                    (windows/wine_run.sh)
"""
import argparse
import contextlib
import os
import random
import re
import select
import signal
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vantar_e2e as e2e  # noqa: E402
from vantar_e2e import Failure, wait_for  # noqa: E402
from journal_e2e import read, simulate, state_lines, first_difference  # noqa: E402

TICKS_PER_SECOND = 50
# How soon a player must hear that the other has gone: a relay that closes
# its socket is seen at once, a partner gone silent after the session's
# 1.5 s, which leaves a loaded machine half a second for its frame.
LEFT_WITHIN = 2.0
# Where nats-server is (Debian puts it in /usr/sbin, not on every PATH).
NATS_SERVER = os.environ.get("NATS_SERVER", "nats-server")
LEFT_MESSAGE = re.compile(r"^vantar: .*(left|gone|lost)", re.M)


class Relay:
    """A nats-server on loopback with every port its own pick (-1), read back
    from its ports file: the client port, the WebSocket listener's and, in a
    cluster, the route port, which the next servers name as their route."""

    def __init__(self, workdir, name="relay", routes=(), cluster=False):
        self.folder = os.path.join(workdir, name)
        os.mkdir(self.folder)
        config = os.path.join(self.folder, "relay.conf")
        with open(config, "w") as conf:
            conf.write("host: 127.0.0.1\nport: -1\nmax_payload: 4096\n"
                       "websocket { host: 127.0.0.1, port: -1, no_tls: true }\n")
            if cluster or routes:
                conf.write("cluster { name: vantar, host: 127.0.0.1, port: -1, routes: [%s] }\n"
                           % ", ".join(routes))
        self.log = os.path.join(self.folder, "server.log")
        self.process = subprocess.Popen([NATS_SERVER, "-c", config, "--ports_file_dir", self.folder,
                                         "-l", self.log], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ports = os.path.join(self.folder, "nats-server_%d.ports" % self.process.pid)

        def reported():
            if self.process.poll() is not None:
                raise Failure("nats-server %s ended at its start (status %d): %s"
                              % (name, self.process.returncode, self.log_text()[-500:]))
            try:
                with open(ports) as file:
                    text = file.read()
            except FileNotFoundError:
                return None
            found = {kind: re.search(r'"%s":\["([^"]+)"' % kind, text) for kind in ("nats", "websocket", "cluster")}
            return found if found["nats"] and found["websocket"] else None
        found = wait_for("nats-server %s to report its ports" % name, reported, seconds=20)
        self.address = found["nats"].group(1)
        self.websocket = found["websocket"].group(1)
        self.route = found["cluster"].group(1) if found["cluster"] else None
        self.port = int(self.address.rsplit(":", 1)[1])

    def log_text(self):
        try:
            with open(self.log) as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.kill()


def free_port():
    """A loopback port nobody listens on now (for the relay that is not there)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class DelayingProxy:
    """A TCP proxy between one game and the relay that holds every chunk for
    `delay` seconds plus up to `jitter` either way, in each direction, and
    keeps the stream's order (a chunk never overtakes the one before it, as
    on a real link TCP would hold it back). The kernel here has no netem."""

    def __init__(self, target_port, delay=0.050, jitter=0.010):
        self.target_port = target_port
        self.delay, self.jitter = delay, jitter
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.address = "nats://127.0.0.1:%d" % self.port
        self.sockets = [self.listener]
        self.closed = threading.Event()
        self.randomness = random.Random(26)
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while not self.closed.is_set():
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.target_port))
            for end in (client, server):
                end.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.sockets += [client, server]
            for source, sink in ((client, server), (server, client)):
                held = []
                ready = threading.Condition()
                threading.Thread(target=self.read, args=(source, sink, held, ready), daemon=True).start()
                threading.Thread(target=self.write, args=(sink, held, ready), daemon=True).start()

    def read(self, source, sink, held, ready):
        last = 0.0
        while True:
            try:
                chunk = source.recv(65536)
            except OSError:
                chunk = b""
            with ready:
                if not chunk:
                    held.append((last, None))
                    ready.notify()
                    return
                last = max(last, time.monotonic() + self.delay + self.randomness.uniform(-self.jitter, self.jitter))
                held.append((last, chunk))
                ready.notify()

    def write(self, sink, held, ready):
        while True:
            with ready:
                while not held:
                    ready.wait()
                due, chunk = held.pop(0)
            time.sleep(max(0.0, due - time.monotonic()))
            try:
                if chunk is None:
                    sink.shutdown(socket.SHUT_WR)
                    return
                sink.sendall(chunk)
            except OSError:
                return

    def close(self):
        self.closed.set()
        for end in self.sockets:
            try:
                end.close()
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()


class Player:
    """One game on its own Xvfb, recording and tracing, its standard output
    and error in files of the work folder."""

    def __init__(self, name, game, workdir, relay, options, record=True, wine_run=None):
        """`wine_run`: the Windows game, run from its own folder under
        windows/wine_run.sh, its files named as Windows names them."""
        self.name = name
        self.xvfb = e2e.Xvfb()
        self.journal = os.path.join(workdir, name + ".journal")
        self.trace = os.path.join(workdir, name + ".trace")
        self.stdout_path = os.path.join(workdir, name + ".stdout")
        self.stderr_path = os.path.join(workdir, name + ".stderr")
        self.wine = bool(wine_run)
        name_file = (lambda path: "Z:" + path.replace("/", "\\")) if self.wine else (lambda path: path)
        command = [*([wine_run] if self.wine else []), game, *options, "--relay", relay]
        if record:
            command += ["--record", name_file(self.journal), "--trace", name_file(self.trace)]
        cwd = os.path.dirname(game) if self.wine else e2e.REPO_ROOT
        env = dict(self.xvfb.env, LIBGL_ALWAYS_SOFTWARE="1") if self.wine else self.xvfb.env
        with open(self.stdout_path, "w") as out, open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=out, stderr=err)
        self.window = None

    def open_window(self):
        self.window = e2e.open_game_window(self.xvfb)
        if self.wine:
            # Under a bare X server wine's window does not take the
            # keyboard by itself.
            self.xvfb.xdotool("windowfocus", "--sync", self.window)
        wait_for("the %s's window to take the keyboard" % self.name,
                 lambda: self.xvfb.focus() == int(self.window, 16), seconds=30 if self.wine else 10)

    def stdout(self):
        with open(self.stdout_path) as out:
            return out.read()

    def stderr(self):
        with open(self.stderr_path) as err:
            return err.read()

    def room_code(self):
        found = wait_for("the %s to print its room" % self.name,
                         lambda: re.search(r"^vantar: room ([A-Z0-9]{6,8})$", self.stdout(), re.M)
                         or self.ended_early(), seconds=20)
        return found.group(1)

    def ended_early(self):
        if self.process.poll() is not None:
            raise Failure("the %s ended with status %d: %s" % (self.name, self.process.returncode, self.stderr()))
        return None

    def states(self):
        return state_lines(read(self.trace)) if os.path.exists(self.trace) else []

    def last_state(self):
        states = self.states()
        return states[-1].split() if states else None

    def mouse(self, dx, dy):
        self.xvfb.xdotool("mousemove_relative", "--", str(dx), str(dy))

    def press(self):
        e2e.press_left_button(self.xvfb)

    def key(self, name):
        self.xvfb.xdotool("key", name)

    def wait(self, what, seconds=15):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("the %s did not end after %s: %s" % (self.name, what, self.stderr()[-300:]))

    def stop(self):
        e2e.end_process(self.process)
        self.xvfb.stop()


def in_play(state):
    return state is not None and state[3] == "2"


@contextlib.contextmanager
def meeting(game, workdir, host_relay, guest_relay=None, guest_game=None, wine_run=None):
    """The host opens a room, the guest joins it, both press the button and
    the match is under way on both: (host, guest), stopped at the end."""
    host = Player("host", game, workdir, host_relay, ["--host"])
    players = [host]
    try:
        host.open_window()
        code = host.room_code()
        guest = Player("guest", guest_game or game, workdir, guest_relay or host_relay, ["--join", code],
                       wine_run=wine_run)
        players.append(guest)
        guest.open_window()
        # Each presses until its match runs: a press before the other
        # player is there may be taken as nothing.
        def started():
            waiting = [player for player in (host, guest) if not in_play(player.last_state())]
            for player in waiting:
                player.ended_early()
                player.press()
            time.sleep(0.3)
            return not waiting
        wait_for("both matches to start", started, seconds=40)
        yield host, guest
    finally:
        for player in players:
            player.stop()


def play_a_while(players, ticks):
    """Both move their mice for `ticks` ticks of play each, the host striking
    up the table, the guest down its own (its near end on its screen)."""
    start = [len(p.states()) for p in players]
    moves = [(0, -100), (60, 20), (-120, 10), (60, 40)]
    step = 0

    def played():
        nonlocal step
        for player in players:
            player.ended_early()
            dx, dy = moves[step % len(moves)]
            player.mouse(dx, dy)
        step += 1
        time.sleep(0.1)
        return all(len(p.states()) - s >= ticks for p, s in zip(players, start))
    wait_for("%d ticks of play on both" % ticks, played, seconds=ticks / TICKS_PER_SECOND * 4 + 20)


def end_match(host, guest):
    """The host leaves with Escape; the guest hears it and ends (or is
    sent on its way from the title with Escape): both status 0."""
    host.key("Escape")
    status = host.wait("Escape")
    if status != 0:
        raise Failure("the host ended with status %d: %s" % (status, host.stderr()))
    heard_left(guest, time.monotonic(), "the host pressed Escape")
    finish(guest)


def heard_left(player, since, what):
    """The player says on standard error that the other one is gone, within
    LEFT_WITHIN of `since`."""
    wait_for("the %s to say the other player left after %s" % (player.name, what),
             lambda: LEFT_MESSAGE.search(player.stderr()), seconds=20)
    took = time.monotonic() - since
    print("the %s heard it %.2f s after %s" % (player.name, took, what))
    if took > LEFT_WITHIN:
        raise Failure("the %s said the other player left %.1f s after %s" % (player.name, took, what))
    return took


def finish(player):
    """After the other player left: the game ends by itself, or goes back to
    its title and ends on Escape; status 0 either way."""
    try:
        status = player.process.wait(5)
    except subprocess.TimeoutExpired:
        player.key("Escape")
        status = player.wait("Escape on its title after the other player left")
    if status != 0:
        raise Failure("the %s ended with status %d: %s" % (player.name, status, player.stderr()))


def journal_is_whole(sim, player):
    """vantar-sim on the player's journal prints its trace byte for byte."""
    traced = read(player.trace)
    simulated = simulate(sim, player.journal)
    if simulated != traced:
        raise Failure("vantar-sim on the %s's journal differs from its trace: %s"
                      % (player.name, first_difference(simulated, traced)))
    return traced


def same_match(sim, host, guest, least_ticks):
    """Both journals replay into their own game's trace, and the two traces
    are one match: equal where both have confirmed ticks, the shorter one
    no more than a moment behind at the end."""
    host_trace = state_lines(journal_is_whole(sim, host))
    guest_trace = state_lines(journal_is_whole(sim, guest))
    common = min(len(host_trace), len(guest_trace))
    if common < least_ticks:
        raise Failure("only %d ticks confirmed on both, not %d" % (common, least_ticks))
    for i in range(common):
        if host_trace[i] != guest_trace[i]:
            raise Failure("the host's and the guest's matches part at tick %d: %r against %r"
                          % (i + 1, host_trace[i], guest_trace[i]))
    if abs(len(host_trace) - len(guest_trace)) > TICKS_PER_SECOND:
        raise Failure("the host confirmed %d ticks and the guest %d" % (len(host_trace), len(guest_trace)))


def meet_test(arguments, workdir):
    with Relay(workdir) as relay, meeting(arguments.game, workdir, relay.address) as players:
        play_a_while(players, 5 * TICKS_PER_SECOND)
        end_match(*players)
        same_match(arguments.sim, *players, 5 * TICKS_PER_SECOND)


def guest_killed(arguments, workdir):
    with Relay(workdir) as relay, meeting(arguments.game, workdir, relay.address) as (host, guest):
        play_a_while((host, guest), 2 * TICKS_PER_SECOND)
        guest.process.send_signal(signal.SIGKILL)
        guest.process.wait(5)
        heard_left(host, time.monotonic(), "the guest was killed")
        finish(host)
        journal_is_whole(arguments.sim, host)


def relay_killed(arguments, workdir):
    with Relay(workdir) as relay, meeting(arguments.game, workdir, relay.address) as players:
        play_a_while(players, 2 * TICKS_PER_SECOND)
        relay.kill()
        gone = time.monotonic()
        for player in players:
            heard_left(player, gone, "the relay was killed")
        for player in players:
            finish(player)
            journal_is_whole(arguments.sim, player)


def no_relay(arguments, workdir):
    """Nothing listens at the address: the game says so, naming it, and
    ends with status 1 (whether before its window or after the prompt)."""
    address = "nats://127.0.0.1:%d" % free_port()
    for options in (["--host"], ["--join", "K7PQ4M"]):
        player = Player("lonely", arguments.game, workdir, address, options, record=False)
        try:
            def ended():
                if player.process.poll() is not None:
                    return True
                if player.xvfb.viewable_window_named("screen mode"):
                    e2e.answer_prompt(player.xvfb, "Escape")
                return False
            wait_for("the game with no relay to end", ended, seconds=20)
            if player.process.returncode != 1:
                raise Failure("with no relay %s ended with status %d, not 1: %s"
                              % (" ".join(options), player.process.returncode, player.stderr()))
            lines = player.stderr().splitlines()
            if not any(line.startswith("vantar: ") and address in line for line in lines):
                raise Failure("with no relay the game did not name %s: %r" % (address, player.stderr()))
        finally:
            player.stop()


def full_room(arguments, workdir):
    with Relay(workdir) as relay, meeting(arguments.game, workdir, relay.address) as (host, guest):
        third = Player("third", arguments.game, workdir, relay.address, ["--join", host.room_code()],
                       record=False)
        try:
            def refused():
                if third.process.poll() is None and third.xvfb.viewable_window_named("screen mode"):
                    e2e.answer_prompt(third.xvfb, "Escape")
                return re.search(r"^vantar: .*full", third.stderr(), re.M)
            wait_for("the third game to be refused from the full room", refused, seconds=30)
        finally:
            third.stop()
        # The match of the two goes on.
        play_a_while((host, guest), TICKS_PER_SECOND)
        end_match(host, guest)


def pace(player, seconds):
    """Confirmed ticks a second in the player's trace over `seconds` of play."""
    first = len(player.states())
    started = time.monotonic()
    time.sleep(seconds)
    return (len(player.states()) - first) / (time.monotonic() - started)


def delay(arguments, workdir):
    """The guest's link to the relay 50 ms each way with 10 ms of jitter:
    the inputs cross in about 120 ms, inside the rollback window, so neither
    game waits for the other; a game that waited a round trip each tick
    would confirm 8 ticks a second. On a loaded machine a game may fall a
    little below 50, never far."""
    with Relay(workdir) as relay, DelayingProxy(relay.port) as proxy, \
            meeting(arguments.game, workdir, relay.address, proxy.address) as players:
        play_a_while(players, 2 * TICKS_PER_SECOND)
        rates = [pace(player, 4.0) for player in players]
        print("over the delayed link: %.1f and %.1f confirmed ticks a second" % tuple(rates))
        if min(rates) < 0.7 * TICKS_PER_SECOND:
            raise Failure("over the delayed link the games confirmed %.0f and %.0f ticks a second" % tuple(rates))
        play_a_while(players, 2 * TICKS_PER_SECOND)
        end_match(*players)
        same_match(arguments.sim, *players, 6 * TICKS_PER_SECOND)


def cluster(arguments, workdir):
    """The host on the first server of a three-server cluster, the guest on
    the third."""
    with cluster_of_three(workdir) as servers, \
            meeting(arguments.game, workdir, servers[0].address, servers[2].address) as players:
        play_a_while(players, 3 * TICKS_PER_SECOND)
        end_match(*players)
        same_match(arguments.sim, *players, 3 * TICKS_PER_SECOND)


def wine_guest(arguments, workdir):
    """The guest the Windows game of the zip, under wine, joining a native
    host: they meet, play and both journals replay through the native
    vantar-sim into both traces."""
    folder = os.path.join(workdir, "zip")
    os.mkdir(folder)
    subprocess.run(["cmake", "-E", "tar", "xf", arguments.zip], cwd=folder, check=True)
    game = os.path.join(folder, os.listdir(folder)[0], "vantar.exe")
    with Relay(workdir) as relay, meeting(arguments.game, workdir, relay.address, guest_game=game,
                                          wine_run=os.environ["VANTAR_WINE_RUN"]) as players:
        play_a_while(players, 4 * TICKS_PER_SECOND)
        end_match(*players)
        same_match(arguments.sim, *players, 4 * TICKS_PER_SECOND)


class Peer:
    """tests/net/relay_peer: one end of a link through the relay, speaking
    through the game's own relay code."""

    def __init__(self, program, *arguments, runner=()):
        self.process = subprocess.Popen([*runner, program, *arguments], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.lines = []
        threading.Thread(target=self.read, daemon=True).start()
        # Under wine a start takes seconds: its prefix is made first.
        wait_for("relay_peer %s to be ready" % arguments[0], lambda: "ready" in self.lines or self.ended(),
                 120 if runner else 20)

    def read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def ended(self):
        if self.process.poll() is not None:
            raise Failure("relay_peer ended with status %d: %s %s"
                          % (self.process.returncode, " ".join(self.lines), self.process.stderr.read()))

    def finish(self, seconds=60):
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure("relay_peer did not end: %s" % " ".join(self.lines))
        time.sleep(0.1)  # the reader's last line
        return status

    def stop(self):
        e2e.end_process(self.process)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.stop()


def round_trips(peer):
    status = peer.finish()
    found = [line for line in peer.lines if line.startswith("rtt ")]
    if status != 0 or not found:
        raise Failure("the probe failed: %s" % " ".join(peer.lines))
    return [float(value) for value in found[0].split()[1:]]


def link_delay(arguments, workdir):
    """Through the delaying proxy a round trip takes the two 50 ms legs
    (jitter either way), every message whole and in order."""
    with Relay(workdir) as relay, DelayingProxy(relay.port) as proxy, \
            Peer(arguments.peer, "echo", relay.address, "t.out", "t.back"), \
            Peer(arguments.peer, "probe", proxy.address, "t.out", "t.back", "150") as probe:
        low, median, high = round_trips(probe)
        if not 80 <= median <= 400 or low < 75:
            raise Failure("round trips through the 50 ms proxy: %.0f, %.0f, %.0f ms" % (low, median, high))
        print("round trips through the proxy: %.1f %.1f %.1f ms" % (low, median, high))


@contextlib.contextmanager
def cluster_of_three(workdir):
    """Three servers joined by routes, each routed to both others."""
    with contextlib.ExitStack() as servers:
        first = servers.enter_context(Relay(workdir, "a", cluster=True))
        all_three = [first] + [servers.enter_context(Relay(workdir, name, routes=[first.route]))
                               for name in ("b", "c")]
        wait_for("the three servers to route to each other",
                 lambda: all(server.log_text().count("Route connection created") >= 2 for server in all_three),
                 seconds=20)
        yield all_three


def link_cluster(arguments, workdir):
    """A message from a client of the first server reaches a client of the
    third and comes back, every one whole and in order."""
    with cluster_of_three(workdir) as servers, \
            Peer(arguments.peer, "echo", servers[2].address, "t.out", "t.back"), \
            Peer(arguments.peer, "probe", servers[0].address, "t.out", "t.back", "150") as probe:
        print("round trips across the cluster: %.2f %.2f %.2f ms" % tuple(round_trips(probe)))


def link_wine(arguments, workdir):
    """The Windows build of the relay code under wine, both ends, against
    the Linux relay."""
    runner = [arguments.wine_run]
    with Relay(workdir) as relay, \
            Peer(arguments.peer, "echo", relay.address, "t.out", "t.back", runner=runner), \
            Peer(arguments.peer, "probe", relay.address, "t.out", "t.back", "150", runner=runner) as probe:
        print("round trips under wine: %.2f %.2f %.2f ms" % tuple(round_trips(probe)))


def link_killed(arguments, workdir):
    """The relay killed while both ends talk: each says it is lost within
    LEFT_WITHIN and ends."""
    with Relay(workdir) as relay, \
            Peer(arguments.peer, "echo", relay.address, "t.out", "t.back") as echo, \
            Peer(arguments.peer, "probe", relay.address, "t.out", "t.back", "5000") as probe:
        time.sleep(0.5)
        relay.kill()
        gone = time.monotonic()
        for peer in (echo, probe):
            wait_for("relay_peer to say it lost the relay", lambda: "lost" in peer.lines, 20)
            took = time.monotonic() - gone
            if took > LEFT_WITHIN:
                raise Failure("relay_peer saw the relay gone after %.1f s" % took)
            if peer.finish() != 3:
                raise Failure("relay_peer ended with status %d after the relay went" % peer.process.returncode)


def relay_script(arguments, workdir):
    """scripts/relay.sh on free ports: it says where games and pages reach
    it, a probe and an echo talk through it, and asked to end (SIGTERM, as
    a terminal's close) it leaves no server behind."""
    port, websocket_port = free_port(), free_port()
    output = os.path.join(workdir, "relay.out")
    with open(output, "w") as out:
        script = subprocess.Popen([os.path.join(e2e.REPO_ROOT, "scripts", "relay.sh"), "--port", str(port),
                                   "--websocket-port", str(websocket_port)], stdout=out, stderr=subprocess.STDOUT)
    address = "nats://127.0.0.1:%d" % port
    try:
        def said():
            if script.poll() is not None:
                raise Failure("relay.sh ended with status %d: %s" % (script.returncode, read(output).decode()))
            text = read(output).decode()
            return ("--relay " + address in text and "relay=ws://127.0.0.1:%d" % websocket_port in text
                    and "Server is ready" in text)
        wait_for("relay.sh to say where it listens", said, seconds=30)
        with Peer(arguments.peer, "echo", address, "t.out", "t.back"), \
                Peer(arguments.peer, "probe", address, "t.out", "t.back", "50") as probe:
            round_trips(probe)
        script.terminate()
        script.wait(10)
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                raise Failure("the relay still listens on %d after relay.sh ended" % port)
    finally:
        e2e.end_process(script)


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    runs = {"meet": meet_test, "guest-killed": guest_killed, "relay-killed": relay_killed, "delay": delay,
            "cluster": cluster, "no-relay": no_relay, "full-room": full_room}
    for name in runs:
        command = commands.add_parser(name)
        command.add_argument("game")
        if name not in ("no-relay", "full-room"):
            command.add_argument("sim")
    links = {"link-delay": link_delay, "link-cluster": link_cluster, "link-killed": link_killed,
             "relay-script": relay_script}
    for name in links:
        commands.add_parser(name).add_argument("peer")
    guest = commands.add_parser("wine-guest")
    for name in ("game", "sim", "zip"):
        guest.add_argument(name)
    runs["wine-guest"] = wine_guest
    wine = commands.add_parser("link-wine")
    wine.add_argument("peer")
    wine.add_argument("wine_run")
    links["link-wine"] = link_wine
    runs.update(links)
    arguments = parser.parse_args()
    return e2e.run_in_workdir(runs[arguments.command], arguments, "vantar-net-e2e-")


if __name__ == "__main__":
    sys.exit(main())
