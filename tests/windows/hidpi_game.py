#!/usr/bin/env python3
"""The Windows game from its zip under wine at 192 DPI (a desktop scaled to
200%), on a private Xvfb:

  hidpi_game.py ZIP GLYPHS

The game window opens at 800 x 600 of the desktop's units, which at that
scale is 1600 x 1200 of its pixels, and the title fills them with its aspect
kept, its texts drawn at that size and sharp; Escape ends it with status 0.
"""
import os
import sys
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import vantar_e2e as e2e  # noqa: E402
from installed_game import Wine, windows_path  # noqa: E402


def run(arguments, workdir):
    xvfb = e2e.Xvfb("2048x1536")
    wine = game = None
    try:
        with zipfile.ZipFile(arguments.zip) as package:
            package.extractall(workdir)
            folder = os.path.join(workdir, package.namelist()[0].split("/")[0])
        wine = Wine(xvfb, workdir)
        # The desktop's scale, as its display settings keep it.
        result = wine.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                          "/d", "192", "/f")
        if result.returncode != 0:
            raise e2e.Failure("the registry took no LogPixels: %s" % result.stderr.decode(errors="replace"))
        texts = e2e.Texts(arguments.glyphs)
        # Through start /wait, as the installed game's test runs it: wine's
        # own status for a game slow to go under load may be SIGKILL's.
        game = e2e.Game(wine.env, "wine", workdir, cwd=folder,
                        options=["start", "/wait", "/b", windows_path(os.path.join(folder, "vantar.exe"))])
        e2e.answer_prompt(xvfb, "Escape")
        window = e2e.wait_for("the game window", lambda: xvfb.viewable_window_named("vantar"))
        e2e.wait_for("the game window at 1600x1200 pixels (it opened at %dx%d)" % xvfb.size(window),
                     lambda: xvfb.size(window) == (1600, 1200))
        xvfb.xdotool("windowfocus", "--sync", window)

        e2e.sharp_title_at_scale_2(texts, lambda: e2e.screenshot(xvfb, 1600, 1200), "the window's")
        e2e.escape(xvfb, game, "at 192 DPI")
    finally:
        if game:
            game.stop()
        if wine:
            wine.stop()
        xvfb.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    arguments = type("Arguments", (), {"zip": sys.argv[1], "glyphs": sys.argv[2]})
    return e2e.run_in_workdir(run, arguments, "vantar-hidpi-", keep=e2e.keep_last_screenshot)


if __name__ == "__main__":
    sys.exit(main())
