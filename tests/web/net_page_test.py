#!/usr/bin/env python3
"""Online play from the page, in headless Chromium, through a nats-server of
the test's own and its WebSocket listener (nats.ws, the page's nats.js):

  net_page_test.py pages WEB_DIR CHROMIUM
      a page opened with ?host&relay=ws://... shows its room's code; a
      second page, the code typed into its field (in small letters) and
      its Join button pressed, meets it, and both say the opponent is
      there; a page whose relay is not there says so, naming the address
  net_page_test.py native-host WEB_DIR CHROMIUM GAME SIM
      the page as the guest of a native game, in play
"""
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import vantar_e2e as e2e  # noqa: E402
import net_e2e  # noqa: E402
from browser_test import Page  # noqa: E402

Failure = e2e.Failure


def room_line(page):
    return page.evaluate("(document.getElementById('room') || {}).textContent") or ""


def run(arguments, workdir):
    """Two pages meet; a page without its relay."""
    relay = net_e2e.Relay(workdir)
    pages = []
    try:
        def open_page(name, query):
            folder = os.path.join(workdir, name)
            os.mkdir(folder)
            page = Page(arguments.web_dir, arguments.chromium, folder, query=query)
            pages.append(page)
            return page
        host = open_page("host", "?host&relay=" + relay.websocket)
        found = e2e.wait_for("the hosting page to show its room",
                             lambda: re.search(r"^room ([A-Z0-9]{6,8}) - waiting", room_line(host)), seconds=60)
        code = found.group(1)
        # The guest types the code into the page's field and presses Join.
        guest = open_page("guest", "?relay=" + relay.websocket)
        e2e.wait_for("the joining page to load", lambda: guest.message() == "click to play", seconds=60)
        guest.evaluate("document.getElementById('code').focus()")
        for letter in code.lower():
            name = ("Key" if letter.isalpha() else "Digit") + letter.upper()
            guest.tools.call("Input.dispatchKeyEvent", type="keyDown", key=letter, code=name, text=letter)
            guest.tools.call("Input.dispatchKeyEvent", type="keyUp", key=letter, code=name)
        typed = guest.evaluate("document.getElementById('code').value")
        if typed != code.lower():
            raise Failure("the code field took %r of the typed %r" % (typed, code.lower()))
        x, y = guest.evaluate("(r => [r.x + r.width / 2, r.y + r.height / 2])"
                              "(document.getElementById('join').getBoundingClientRect())")
        guest.mouse("mousePressed", x, y, "left", 1)
        guest.mouse("mouseReleased", x, y, "left", 1)
        for page, name in ((host, "host"), (guest, "guest")):
            e2e.wait_for("the %s page to see its opponent (it shows %r)" % (name, room_line(page)),
                         lambda page=page: "your opponent is here" in room_line(page), seconds=60)
        for page, name in ((host, "host"), (guest, "guest")):
            errors = page.console_errors()
            if errors:
                raise Failure("the %s page's console: %s" % (name, "; ".join(errors)))

        missing = "ws://127.0.0.1:%d" % net_e2e.free_port()
        lonely = open_page("lonely", "?host&relay=" + missing)
        e2e.wait_for("the page with no relay to name it (it shows %r)" % room_line(lonely),
                     lambda: "cannot reach the relay at " + missing in room_line(lonely), seconds=60)
    finally:
        for page in pages:
            page.stop()
        relay.kill()


def native_host(arguments, workdir):
    """A native host (its own Xvfb, xdotool) and the page as its guest
    through the WebSocket listener: they meet, play a few seconds, the
    hashes of their confirmed states exchanged each second agree (the host
    would end with status 1 on a mismatch), and when the host leaves the
    page says so and goes back to its own title; the host's journal is
    whole."""
    relay = net_e2e.Relay(workdir)
    host = page = None
    try:
        host = net_e2e.Player("host", arguments.game, workdir, relay.address, ["--host"])
        host.open_window()
        code = host.room_code()
        os.mkdir(os.path.join(workdir, "page"))
        page = Page(arguments.web_dir, arguments.chromium, os.path.join(workdir, "page"),
                    query="?join=%s&relay=%s" % (code, relay.websocket))
        e2e.wait_for("the page to see the host (it shows %r)" % room_line(page),
                     lambda: "your opponent is here" in room_line(page), seconds=60)
        page.mouse("mouseMoved", 400, 300)
        page.click()
        e2e.wait_for("the page's pointer lock", page.pointer_locked, seconds=10)

        def started():
            host.ended_early()
            if net_e2e.in_play(host.last_state()):
                return True
            host.press()
            time.sleep(0.3)
            return False
        e2e.wait_for("the host's match to start", started, seconds=40)
        position = [400, 300]
        steps = ((0, -60), (40, 20), (-80, 10), (40, 30))
        first = len(host.states())
        step = 0

        def played():
            nonlocal step
            host.ended_early()
            dx, dy = steps[step % len(steps)]
            host.mouse(dx, dy)
            position[0] += dx
            position[1] -= dy
            page.mouse("mouseMoved", position[0], position[1])
            step += 1
            time.sleep(0.1)
            return len(host.states()) - first >= 4 * net_e2e.TICKS_PER_SECOND
        e2e.wait_for("four seconds of play on the host", played, seconds=60)
        if "disagree" in host.stderr():
            raise Failure("the host and the page disagree: %s" % host.stderr())
        host.key("Escape")
        if host.wait("Escape") != 0:
            raise Failure("the host ended with status %d: %s" % (host.process.returncode, host.stderr()))
        e2e.wait_for("the page to say the host left (it shows %r)" % room_line(page),
                     lambda: "left" in room_line(page), seconds=20)
        e2e.wait_for("the page back on its own title",
                     lambda: page.evaluate("document.getElementById('message').textContent") == "click to play again",
                     seconds=20)
        net_e2e.journal_is_whole(arguments.sim, host)
    finally:
        if page:
            page.stop()
        if host:
            host.stop()
        relay.kill()


def main():
    import argparse
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    pages = commands.add_parser("pages")
    pages.add_argument("web_dir")
    pages.add_argument("chromium")
    host = commands.add_parser("native-host")
    host.add_argument("web_dir")
    host.add_argument("chromium")
    host.add_argument("game")
    host.add_argument("sim")
    arguments = parser.parse_args()
    return e2e.run_in_workdir({"pages": run, "native-host": native_host}[arguments.command], arguments,
                              "vantar-net-page-")


if __name__ == "__main__":
    sys.exit(main())
