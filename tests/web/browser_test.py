#!/usr/bin/env python3
"""The browser build end to end in headless Chromium (WebGL 2 on its
software renderer), driven over the DevTools protocol as a player would,
the picture read from screenshots of the canvas as the desktop end-to-end
tests read the game window.

  browser_test.py WEB_DIR GLYPHS [CHROMIUM]

The page served from WEB_DIR on 127.0.0.1: the title at once with its texts,
the sound held back; F goes full screen and back; a click locks the pointer,
starts the sound and the match (START, then the score line and the speed
meter); the racket follows the mouse's relative movement; the
arrows move the camera; Escape releases the pointer and ends the match to
the title, where a click plays again; a page out of sight stands still and
does not catch up; no error on the console. It prints
the speed meter's reading and the page's frame times.
"""
import argparse
import base64
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import vantar_e2e as e2e  # noqa: E402
from devtools import DevTools  # noqa: E402

Failure = e2e.Failure
REPO_ROOT = e2e.REPO_ROOT
WIDTH, HEIGHT, BAR = 800, 600, 32  # the canvas at its own size, the page's bar below it

# Run before the page's scripts: the page's clock, which the test may stop
# (the game's ticks are paid from it, so a picture lasting a second, START,
# stands while it is looked at however seldom a loaded machine lets the
# browser draw: there it caught up 25 ticks a frame and START went between
# two screenshots), the time stopped not owed afterwards; each animation
# frame's time in the game's callback and the time between frames, on the
# real clock; and the loudest sample the game's sound output has written
# (SDL mixes in a ScriptProcessorNode's callback).
PAGE_PROBES = """
(() => {
  const now = performance.now.bind(performance);
  let stoppedAt = null, lost = 0;
  performance.now = () => stoppedAt !== null ? stoppedAt : now() - lost;
  window.vantarClock = {
    stops: 0,
    stop() { if (stoppedAt === null) { stoppedAt = now() - lost; ++this.stops; } },
    go() { if (stoppedAt !== null) { lost = now() - stoppedAt; stoppedAt = null; } },
    advance(ms) { if (stoppedAt !== null) stoppedAt += ms; },
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.vantarFrames = {work: [], gaps: [], last: 0};
  window.requestAnimationFrame = (callback) => raf((stamp) => {
    const start = now();
    callback(stamp);
    const frames = window.vantarFrames;
    frames.work.push(now() - start);
    if (frames.last) frames.gaps.push(start - frames.last);
    frames.last = start;
  });
  window.vantarLoudest = 0;
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    Object.defineProperty(node, 'onaudioprocess', {set(mix) {
      node.addEventListener('audioprocess', (event) => {
        mix(event);
        const samples = event.outputBuffer.getChannelData(0);
        for (let i = 0; i < samples.length; ++i)
          window.vantarLoudest = Math.max(window.vantarLoudest, Math.abs(samples[i]));
      });
    }});
    return node;
  };
})();
"""


class Page:
    """The served build, a headless Chromium on it and the DevTools link."""

    def __init__(self, web_dir, chromium, workdir, query="", script="", scale=1):
        """`query` follows the page's address; `script` runs before the
        page's own, after the probes; `scale` is the device's pixels to the
        page's unit."""
        self.workdir = workdir
        self.shots = 0
        self.server = subprocess.Popen([sys.executable, os.path.join(REPO_ROOT, "web", "serve.py"), web_dir, "0"],
                                       stdout=subprocess.PIPE, text=True)
        self.browser = None
        self.address = self.server.stdout.readline().strip()
        if not self.address.startswith("http://127.0.0.1:"):
            raise Failure("the server did not start")
        profile = os.path.join(workdir, "profile")
        flags = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", "--user-data-dir=" + profile,
                 "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                 "--window-size=%d,%d" % (WIDTH, HEIGHT + BAR), "--force-device-scale-factor=%d" % scale]
        # Chromium's sandbox refuses to run as root; as anyone else it stays.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.browser_log = open(os.path.join(workdir, "chromium.log"), "w")
        self.browser = subprocess.Popen([chromium] + flags + ["about:blank"], stdout=self.browser_log,
                                        stderr=subprocess.STDOUT)
        port_file = os.path.join(profile, "DevToolsActivePort")
        port = e2e.wait_for("Chromium's DevTools port", lambda: os.path.exists(port_file) and
                            open(port_file).read().split("\n")[0].strip(), seconds=30)
        self.tools = DevTools(int(port))
        for domain in ("Runtime", "Log", "Page"):
            self.tools.call(domain + ".enable")
        self.tools.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT + BAR,
                        deviceScaleFactor=scale, mobile=False)
        self.tools.call("Page.addScriptToEvaluateOnNewDocument", source=PAGE_PROBES + script)
        self.tools.call("Page.navigate", url=self.address + query)

    def stop(self):
        if self.browser and self.browser.poll() is None:
            self.browser.terminate()
            try:
                self.browser.wait(10)
            except subprocess.TimeoutExpired:
                self.browser.kill()
                self.browser.wait()
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait()

    def evaluate(self, expression):
        return self.tools.evaluate(expression)

    def screenshot(self, name=None):
        shot = self.tools.call("Page.captureScreenshot", format="png",
                               clip={"x": 0, "y": 0, "width": WIDTH, "height": HEIGHT, "scale": 1})
        png = base64.b64decode(shot["data"])
        self.shots += 1
        with open(os.path.join(self.workdir, "%02d-%s.png" % (self.shots, name or "shot")), "wb") as out:
            out.write(png)
        ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png, capture_output=True,
                             timeout=10)
        if ppm.returncode != 0:
            raise Failure("convert failed: " + ppm.stderr.decode().strip())
        return e2e.Picture(ppm.stdout)

    def mouse(self, kind, x, y, button="none", count=0):
        self.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button, clickCount=count)

    def click(self, until=None, what="the page to see the click", x=WIDTH // 2, y=HEIGHT // 2):
        """A player's click, held until `until` says the game saw it (the
        game reads the button once a tick, and a loaded machine's page may
        draw seldom), else for a tenth of a second, as a player's is."""
        self.mouse("mousePressed", x, y, "left", 1)
        try:
            if until:
                e2e.wait_for(what, until)
            else:
                time.sleep(0.1)
        finally:
            self.mouse("mouseReleased", x, y, "left", 1)

    KEYS = {"ArrowUp": (38, "ArrowUp"), "ArrowDown": (40, "ArrowDown"), "ArrowLeft": (37, "ArrowLeft"),
            "ArrowRight": (39, "ArrowRight"), "Escape": (27, "Escape"), "f": (70, "KeyF")}

    def key(self, kind, name):
        code, key_code = self.KEYS[name]
        self.tools.call("Input.dispatchKeyEvent", type=kind, key=name, code=key_code, windowsVirtualKeyCode=code,
                        nativeVirtualKeyCode=code, **({"text": name} if len(name) == 1 and kind == "keyDown" else {}))

    def press(self, name):
        self.key("keyDown", name)
        self.key("keyUp", name)

    def key_down(self, name):
        self.key("keyDown", name)

    def key_up(self, name):
        self.key("keyUp", name)

    def stop_clock_when(self, when):
        """From now on the page's clock stops `when` (JavaScript of the page
        that takes a function and calls it then): the game's own signal of
        a match started, or the page coming back into sight."""
        self.evaluate("(%s)(() => window.vantarClock.stop())" % when)

    def clock_stops(self):
        return self.evaluate("window.vantarClock.stops")

    def start_clock(self):
        self.evaluate("window.vantarClock.go()")

    def frames_run(self, count):
        """Waits for `count` more of the page's animation frames."""
        frames = self.evaluate("window.vantarFrames.work.length")
        e2e.wait_for("%d more of the page's frames" % count,
                     lambda: self.evaluate("window.vantarFrames.work.length") >= frames + count)

    def advance_clock(self, ms):
        """After two frames at the stopped clock, the clock `ms` on, paid by
        the next frame (the ticks of up to half a second are paid in one),
        and two frames more."""
        self.frames_run(2)
        self.evaluate("window.vantarClock.advance(%d)" % ms)
        self.frames_run(2)

    def audio_state(self):
        return self.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'")

    def message(self):
        # Null while the page is still loading.
        return self.evaluate("(document.getElementById('message') || {}).textContent")

    def pointer_locked(self):
        return self.evaluate("document.pointerLockElement === document.getElementById('canvas')")

    def console_errors(self):
        errors = []
        for event in self.tools.events:
            method, params = event["method"], event["params"]
            if method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                errors.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
            elif method == "Runtime.exceptionThrown":
                errors.append(params["exceptionDetails"].get("text", "") + " " +
                              str(params["exceptionDetails"].get("exception", {}).get("description", "")))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                errors.append(params["entry"]["text"])
        return errors


def shown(page, texts, entry, name):
    return e2e.wait_for(name, e2e.shot_showing(lambda: page.screenshot(name.replace(" ", "-")), texts, entry))


def meter_reading(texts, picture):
    """The percentage the speed meter shows, or None."""
    for percent in range(100, 29, -1):
        entry = ("processing speed %d%%" % percent,) + e2e.SPEED_LINE[1:]
        if e2e.shows(texts, picture, entry):
            return percent
    return None


# A frame later than this owes no more ticks (the pacer's most in one frame).
MOST_OWED_MS = 500


def least_meter(gaps):
    """The least the speed meter may read after the page's frames with these
    gaps (ms, the last ones): the pacer pays every 20 ms in ticks but for
    what a frame later than half a second forfeits, so the share of the last
    two seconds not forfeited, less ten points for the meter's second not
    being quite the one measured."""
    recent, total = [], 0.0
    for gap in reversed(gaps):
        if total >= 2000:
            break
        recent.append(gap)
        total += gap
    lost = sum(max(0.0, gap - MOST_OWED_MS) for gap in recent)
    return 100.0 * (1.0 - lost / total) - 10 if total else 90


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def run(arguments, workdir):
    texts = e2e.Texts(arguments.glyphs)
    page = Page(arguments.web_dir, arguments.chromium, workdir)
    try:
        e2e.wait_for("the page to start the game", lambda: page.message() == "click to play", seconds=60)
        title = shown(page, texts, e2e.TITLE_TEXTS[0], "title")
        for entry in e2e.TITLE_TEXTS:
            wrong = e2e.read_text(texts, title, entry)
            if wrong:
                raise Failure("the title screen does not show " + wrong)
        if e2e.shows(texts, title, e2e.SCORE_LINE):
            raise Failure("the title screen shows the score line")
        # Browsers keep sound back until the player's first gesture.
        if page.audio_state() != "suspended":
            raise Failure("before any click the sound output is %r, not suspended" % page.audio_state())

        # F plays full screen, the picture scaled to fit with its aspect;
        # F again goes back.
        page.press("f")
        e2e.wait_for("full screen", lambda: page.evaluate("document.fullscreenElement !== null"))
        box = page.evaluate("(r => [r.width, r.height])(document.getElementById('canvas').getBoundingClientRect())")
        screen = page.evaluate("[innerWidth, innerHeight]")
        if abs(box[0] * 3 - box[1] * 4) > 4 or not (box[0] == screen[0] or box[1] == screen[1]):
            raise Failure("full screen shows the picture at %.0fx%.0f in %dx%d" % (box[0], box[1], screen[0], screen[1]))
        page.press("f")
        e2e.wait_for("the end of full screen", lambda: page.evaluate("document.fullscreenElement === null"))

        # The first click: the pointer is the game's, and the match starts.
        # The page's clock stops when the game says the match started (in
        # the frame that started it, before its picture), so START stands
        # until it has been seen.
        page.stop_clock_when("(stop) => { const started = Module.onMatchStarted; "
                             "Module.onMatchStarted = () => { stop(); started(); }; }")
        page.mouse("mouseMoved", WIDTH // 2, HEIGHT // 2)
        page.click(until=lambda: page.clock_stops() == 1, what="the game's signal of the match started")
        e2e.wait_for("the pointer lock", page.pointer_locked)
        e2e.wait_for("the sound output to start", lambda: page.audio_state() == "running")
        shown(page, texts, e2e.START_BANNER, "START banner")
        page.start_clock()
        e2e.wait_for("the START banner to go", lambda: not e2e.shows(texts, page.screenshot("banner-going"),
                                                                        e2e.START_BANNER))

        def playing():
            time.sleep(1.1)  # the meter shows the last whole second
            shot = page.screenshot("play")
            return shot if e2e.shows(texts, shot, e2e.SCORE_LINE) and meter_reading(texts, shot) else None
        play = e2e.wait_for("the score line at 0 - 0 and the speed meter", playing)
        meter = meter_reading(texts, play)
        # The ticks the page's own frames owed it, however often a loaded
        # machine let the browser draw.
        least = least_meter(page.evaluate("window.vantarFrames.gaps"))
        print("speed meter: %d%% (at least %.0f%% owed by the page's frames)" % (meter, least))
        if meter < least:
            raise Failure("the speed meter reads %d%%: the page does not keep the 50 ticks a second its frames owe "
                          "(%.0f%% at least)" % (meter, least))

        # The mouse, relative: the racket follows it on the picture.
        x0, y0 = e2e.racket_centre(play)
        position = [WIDTH // 2, HEIGHT // 2]
        for dx, dy, what in ((80, 0, "right"), (-160, 0, "left"), (0, -40, "up")):
            for step in range(1, 5):
                page.mouse("mouseMoved", position[0] + dx * step // 4, position[1] + dy * step // 4)
                time.sleep(0.03)
            position = [position[0] + dx, position[1] + dy]
            seen = [(x0, y0)]

            def went():
                x1, y1 = seen[0] = e2e.racket_centre(page.screenshot("mouse-" + what))
                return {"right": x1 - x0, "left": x0 - x1, "up": y0 - y1}[what] >= 15
            try:
                e2e.wait_for("the racket to follow the mouse " + what, went)
            except Failure:
                x1, y1 = seen[0]
                moved = {"right": x1 - x0, "left": x0 - x1, "up": y0 - y1}[what]
                raise Failure("moving the mouse %s moved the racket by %.1f pixels that way "
                              "(from %.0f,%.0f to %.0f,%.0f)" % (what, moved, x0, y0, x1, y1))
            x0, y0 = e2e.racket_at_rest(lambda: page.screenshot("mouse-" + what))

        # Strike the disk up the table: the contact is heard.
        if page.evaluate("window.vantarLoudest") != 0:
            raise Failure("the sound output played before anything struck the disk")
        for dx, dy in ((80, 0), (0, -120)):  # back across to the disk's line, then up the table
            for step in range(1, 5):
                page.mouse("mouseMoved", position[0] + dx * step // 4, position[1] + dy * step // 4)
                time.sleep(0.03)
            position = [position[0] + dx, position[1] + dy]
        e2e.wait_for("the sound of the struck disk", lambda: page.evaluate("window.vantarLoudest") > 0.01)

        # The arrows: Up raises the camera, Down lowers it, Left brings it
        # nearer, Right takes it away.
        for key, measure, sign, what in (("ArrowUp", e2e.far_edge, -1, "far edge row"),
                                         ("ArrowDown", e2e.far_edge, +1, "far edge row"),
                                         ("ArrowLeft", e2e.table_width, +1, "table width"),
                                         ("ArrowRight", e2e.table_width, -1, "table width")):
            e2e.hold_key_moves(page, lambda: page.screenshot(key), key, measure, sign, what)

        # Escape: the pointer is let go and the match ends to the title.
        page.press("Escape")
        e2e.wait_for("the pointer to be released", lambda: not page.pointer_locked())
        e2e.wait_for("the page to offer another match", lambda: page.message() == "click to play again")
        shown(page, texts, e2e.TITLE_TEXTS[0], "title again")
        # A player's next click, a moment later (a browser refuses the lock
        # right after it was let go), takes the pointer and plays again.
        time.sleep(1.5)
        page.click(until=lambda: page.clock_stops() == 2, what="the game's signal of the match started again")
        e2e.wait_for("the pointer lock again", page.pointer_locked)
        shown(page, texts, e2e.START_BANNER, "START banner again")

        # Another tab in front while START stands: the page stands still
        # and does not catch up when it comes back (START, a second long,
        # still shows after three seconds of its clock away and half a
        # second more); the match goes on, and a click takes the pointer
        # again. The clock runs only while the page is out of sight, and
        # stops again as it comes back, so that what the page did with the
        # time away is what is seen: of START's 50 ticks at most 24 went in
        # the frame that started it, and the half second takes 25 more, so
        # the half second a page catching up owes itself would end it.
        other = page.tools.call("Target.createTarget", url="about:blank")["targetId"]
        e2e.wait_for("the page to go out of sight", lambda: page.evaluate("document.hidden"))
        page.stop_clock_when("(stop) => document.addEventListener('visibilitychange', () => "
                             "{ if (!document.hidden) stop(); })")
        page.start_clock()
        time.sleep(3)
        page.tools.call("Target.closeTarget", targetId=other)
        e2e.wait_for("the page to come back", lambda: not page.evaluate("document.hidden"))
        if page.clock_stops() != 3:
            raise Failure("the page came back without its clock stopping")
        page.advance_clock(500)
        if not e2e.shows(texts, page.screenshot("back"), e2e.START_BANNER):
            raise Failure("the START banner went while the page was out of sight")
        page.start_clock()
        shown(page, texts, e2e.SCORE_LINE, "play after coming back")
        if page.message() != "click to take the mouse":
            raise Failure("after coming back the page says %r" % page.message())
        page.click()
        e2e.wait_for("the pointer lock after coming back", page.pointer_locked)

        frames = page.evaluate("window.vantarFrames")
        work, gaps = frames["work"], frames["gaps"]
        if len(work) < 100:
            raise Failure("only %d animation frames ran" % len(work))
        print("frames: %d; time in the game's frame: median %.2f ms, p99 %.2f ms; between frames: "
              "median %.2f ms, p99 %.2f ms" % (len(work), percentile(work, 0.5), percentile(work, 0.99),
                                                percentile(gaps, 0.5), percentile(gaps, 0.99)))
        expect_no_console_errors(page)
    finally:
        page.stop()


def expect_no_console_errors(page):
    errors = page.console_errors()
    if errors:
        raise Failure("the console shows errors: " + " | ".join(errors[:5]))


def run_page_test(run, usage, prefix):
    """The command line WEB_DIR GLYPHS [CHROMIUM] of a page test, `run` in
    a work folder that keeps every screenshot of a failed run."""
    if len(sys.argv) not in (3, 4):
        print(usage, file=sys.stderr)
        return 2
    arguments = argparse.Namespace(web_dir=sys.argv[1], glyphs=sys.argv[2],
                                   chromium=sys.argv[3] if len(sys.argv) == 4 else "chromium")
    return e2e.run_in_workdir(run, arguments, prefix, failures=(Failure, ConnectionError, RuntimeError))


if __name__ == "__main__":
    sys.exit(run_page_test(run, __doc__, "vantar-web-"))
