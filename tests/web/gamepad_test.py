#!/usr/bin/env python3
"""A game pad in the browser build, through the page's Gamepad API: a pad
of the "standard" mapping, made up in the page before its scripts run
(navigator.getGamepads and the gamepadconnected event, as a browser gives
them), plays in headless Chromium.

  gamepad_test.py WEB_DIR GLYPHS [CHROMIUM]

Plugged in on the title screen, its south button starts the match (START,
then the score line); its left stick moves the racket right and left on the
picture; the right stick raises the camera; unplugged with the stick held
the racket stands; plugged in again, Start ends the match to the title; no
error on the console.
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import browser_test as browser  # noqa: E402
import vantar_e2e as e2e  # noqa: E402

Failure = e2e.Failure

# The standard mapping's buttons: 0 south, 9 start; axes: left x, y, right x, y.
PAD = """
(() => {
  const pad = {id: 'vantar test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1,
               axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}))};
  let plugged = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {value: () => plugged ? [pad] : []});
  window.vantarPad = {
    plug(on) {
      plugged = on;
      pad.connected = on;
      pad.timestamp += 1;
      const event = new Event(on ? 'gamepadconnected' : 'gamepaddisconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    set(axes, pressed) {
      pad.axes = axes;
      pad.buttons.forEach((button, i) => { button.pressed = pressed.includes(i); button.value = button.pressed ? 1 : 0; });
      pad.timestamp += 1;
    },
  };
})();
"""


def run(arguments, workdir):
    texts = e2e.Texts(arguments.glyphs)
    page = browser.Page(arguments.web_dir, arguments.chromium, workdir, script=PAD)

    def pad(axes=(0, 0, 0, 0), pressed=()):
        page.evaluate("window.vantarPad.set(%s, %s)" % (list(axes), list(pressed)))

    try:
        e2e.wait_for("the page to start the game", lambda: page.message() == "click to play", seconds=60)
        browser.shown(page, texts, e2e.TITLE_TEXTS[0], "title")
        page.evaluate("window.vantarPad.plug(true)")
        pad(pressed=[0])
        browser.shown(page, texts, e2e.START_BANNER, "START after the south button")
        pad()
        if page.message() != "":
            raise Failure("the match a pad started leaves the page's message %r" % page.message())
        play = browser.shown(page, texts, e2e.SCORE_LINE, "play")

        # The left stick, like the mouse: right moves the racket right on
        # the picture, left back again.
        # Each stick held until the picture shows it (a loaded page draws
        # seldom), then let go.
        x0, _ = e2e.racket_centre(play)
        for axes, what, sign in (((1, 0, 0, 0), "right", 1), ((-1, 0, 0, 0), "left", -1)):
            seen = [x0]

            def went():
                seen[0], _ = e2e.racket_centre(page.screenshot("stick-" + what))
                return sign * (seen[0] - x0) >= 15
            pad(axes)
            try:
                e2e.wait_for("the racket to follow the stick " + what, went)
            except Failure:
                raise Failure("the stick pushed %s moved the racket from x %.0f to %.0f" % (what, x0, seen[0]))
            finally:
                pad()
            x0, _ = e2e.racket_at_rest(lambda: page.screenshot("stick-" + what))

        # The right stick up raises the camera: the far edge climbs.
        before = e2e.far_edge(page.screenshot("camera-before"))
        after = [before]

        def climbed():
            after[0] = e2e.far_edge(page.screenshot("camera-after"))
            return before - after[0] >= 8
        pad((0, 0, 0, -1))
        try:
            e2e.wait_for("the right stick to raise the camera", climbed)
        except Failure:
            raise Failure("the right stick up moved the far edge from row %d to %d" % (before, after[0]))
        finally:
            pad()

        # Unplugged with the stick held: the racket stands. Not waited for
        # to come to rest, which a racket run into the wall would do too:
        # the page's moment to see the pad go, then half a second.
        pad((1, 0, 0, 0))
        page.evaluate("window.vantarPad.plug(false)")
        time.sleep(0.3)
        x1, _ = e2e.racket_centre(page.screenshot("unplugged"))
        time.sleep(0.5)
        x2, _ = e2e.racket_centre(page.screenshot("unplugged-later"))
        if abs(x2 - x1) > 2:
            raise Failure("with the pad unplugged the racket went on from x %.0f to %.0f" % (x1, x2))

        # Plugged in again: Start ends the match to the title.
        pad()
        page.evaluate("window.vantarPad.plug(true)")
        pad(pressed=[9])
        e2e.wait_for("Start to end the match", lambda: page.message() == "click to play again")
        pad()
        browser.shown(page, texts, e2e.TITLE_TEXTS[0], "title again")
        browser.expect_no_console_errors(page)
    finally:
        page.stop()


if __name__ == "__main__":
    sys.exit(browser.run_page_test(run, __doc__, "vantar-web-pad-"))
