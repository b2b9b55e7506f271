#!/usr/bin/env python3
"""The browser build in headless Chromium at a device scale factor of 2 (a
HiDPI screen, or a page zoomed to 200%):

  hidpi_test.py WEB_DIR GLYPHS [CHROMIUM]

The canvas takes 800x600 of the page's units and has 1600x1200 pixels, which
the title fills with its aspect kept, its texts drawn at that size and
sharp; no error on the console.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import browser_test as browser  # noqa: E402
import vantar_e2e as e2e  # noqa: E402

Failure = e2e.Failure
WIDTH, HEIGHT = browser.WIDTH, browser.HEIGHT


def run(arguments, workdir):
    texts = e2e.Texts(arguments.glyphs)
    page = browser.Page(arguments.web_dir, arguments.chromium, workdir, scale=2)
    try:
        e2e.wait_for("the page to start the game", lambda: page.message() == "click to play", seconds=60)
        box = page.evaluate("(r => [r.width, r.height])(document.getElementById('canvas').getBoundingClientRect())")
        if box != [WIDTH, HEIGHT]:
            raise Failure("at a device scale factor of 2 the canvas takes %s of the page, not 800x600" % box)
        e2e.wait_for("the canvas at 1600x1200 pixels", lambda: page.evaluate(
            "(c => [c.width, c.height])(document.getElementById('canvas'))") == [2 * WIDTH, 2 * HEIGHT], seconds=10)

        e2e.sharp_title_at_scale_2(texts, lambda: page.screenshot("title at scale 2"), "the canvas's")
        browser.expect_no_console_errors(page)
    finally:
        page.stop()


if __name__ == "__main__":
    sys.exit(browser.run_page_test(run, __doc__, "vantar-web-hidpi-"))
