#!/usr/bin/env python3
"""Online play from the page, in headless Chromium, through a nats-server of
the test's own and its WebSocket listener (nats.ws, the page's nats.js):

  net_page_test.py WEB_DIR CHROMIUM

A page opened with ?host&relay=ws://... shows its room's code; a second
page opened with ?join=CODE meets it, and both say the opponent is there;
a page whose relay is not there says so, naming the address.
"""
import os
import re
import sys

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
    relay = net_e2e.Relay(workdir)
    pages = []
    try:
        def open_page(name, query):
            folder = os.path.join(workdir, name)
            os.mkdir(folder)
            page = Page(arguments.web_dir, arguments.chromium, folder, query)
            pages.append(page)
            return page
        host = open_page("host", "?host&relay=" + relay.websocket)
        found = e2e.wait_for("the hosting page to show its room",
                             lambda: re.search(r"^room ([A-Z0-9]{6,8}) - waiting", room_line(host)), seconds=60)
        code = found.group(1)
        guest = open_page("guest", "?join=%s&relay=%s" % (code, relay.websocket))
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


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("web_dir")
    parser.add_argument("chromium")
    return e2e.run_in_workdir(run, parser.parse_args(), "vantar-net-page-")


if __name__ == "__main__":
    sys.exit(main())
