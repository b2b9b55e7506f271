#!/usr/bin/env python3
"""The Windows installer and the installed game under wine, on a private
Xvfb, driven by xdotool as a player would:

  installed_game.py SETUP NATIVE_SIM GLYPHS

The installer runs silently (/S) in a wine prefix of its own (a copy of
VANTAR_WINE_TEMPLATE); it leaves the game, a Start-menu shortcut and an
entry in the installed programs. The installed game, started in its folder
as the shortcut starts it, prompt answered, shows the title's texts; a
click starts the match, the racket follows the mouse, the arrows move the
camera; all of it recorded with --record and --trace, and Escape ends it
with status 0. The native vantar-sim replays the journal to the very same
trace. On a driver without OpenGL 3.3 the game says so as on Linux.
Started from another folder the game still finds its data (the title's
texts), and a journal named without a folder goes where it was started,
where a second game naming it is refused;
without its font it names the font on stderr and in a box. In a console,
`vantar.exe --nope` leaves 2 in %errorlevel%, and `/?` prints the help.
The silent uninstaller then leaves nothing of the game. Installed into a
folder of the user's choice and run again, the installer updates that
folder: one folder, one entry, and its uninstaller leaves nothing.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import vantar_e2e as e2e  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
COPY_PREFIX = os.path.join(HERE, "..", "..", "windows", "wine_prefix_copy.sh")
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VANTAR"


class Wine:
    """A wine prefix of its own, its programs on the Xvfb's display."""

    def __init__(self, xvfb, folder):
        self.prefix = os.path.join(folder, "prefix")
        subprocess.run([COPY_PREFIX, os.environ["VANTAR_WINE_TEMPLATE"], self.prefix], check=True)
        self.env = dict(xvfb.env, WINEPREFIX=self.prefix, WINEDEBUG="-all", LIBGL_ALWAYS_SOFTWARE="1",
                        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml=")
        user = os.path.join(self.prefix, "drive_c", "users", os.environ.get("USER") or "root")
        if not os.path.isdir(user):
            user = next(os.path.join(self.prefix, "drive_c", "users", name)
                        for name in os.listdir(os.path.join(self.prefix, "drive_c", "users")) if name != "Public")
        self.folder = os.path.join(user, "AppData", "Local", "Programs", "VANTAR")
        self.shortcut = os.path.join(user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                                     "VANTAR.lnk")

    def run(self, *command, cwd=None):
        """Runs a wine command and waits for every program of the prefix,
        since an uninstaller hands its work to a copy of itself."""
        result = subprocess.run(["wine", *command], env=self.env, cwd=cwd, capture_output=True, timeout=120)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120)
        return result

    def registered(self):
        result = self.run("reg", "query", KEY)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)


def windows_path(path):
    """A file of this machine as the Windows programs name it (drive Z:)."""
    return "Z:" + path.replace("/", "\\")


def installed_game(wine, *arguments):
    """What `wine` is given to run the installed game with `arguments`: through
    start /wait, whose status is the game's own, as the Windows side saw it.
    Run straight, a game whose threads were slow to go once it had ended (a
    loaded machine) may be killed by wine's server, and wine's status is
    then SIGKILL's, the game's lost (status -9 in 2 of 22 loaded runs)."""
    return ["start", "/wait", "/b", windows_path(os.path.join(wine.folder, "vantar.exe")), *arguments]


def install(wine, setup):
    result = wine.run(setup, "/S")
    if result.returncode != 0:
        raise e2e.Failure("the installer ended with status %d" % result.returncode)
    for name in ("vantar.exe", "vantar-sim.exe", "tonebox.dll", "SDL2.dll", "uninstall.exe",
                 os.path.join("data", "field.x"), os.path.join("data", "fonts", "DejaVuSansMono.ttf")):
        if not os.path.isfile(os.path.join(wine.folder, name)):
            raise e2e.Failure("the installer left no %s in %s" % (name, wine.folder))
    if not os.path.isfile(wine.shortcut):
        raise e2e.Failure("the installer made no Start-menu shortcut")
    entry = wine.registered()
    if not entry or "DisplayVersion" not in entry or "uninstall.exe" not in entry:
        raise e2e.Failure("no entry with a version and an uninstaller in the installed programs: %s" % entry)


def play(session, wine, arguments, workdir):
    """The installed game, recorded and traced: the title, a click, play,
    the racket after the mouse, the camera after the arrows, Escape."""
    xvfb = session.xvfb
    # In a folder whose name is neither ASCII nor in any Windows code page
    # but UTF-8: the game takes UTF-8 file names (its manifest).
    folder = os.path.join(workdir, "Spiel ゲーム")
    os.mkdir(folder)
    journal = os.path.join(folder, "match.journal")
    trace = os.path.join(folder, "match.trace")
    texts = e2e.Texts(arguments.glyphs)

    def shoot():
        return e2e.screenshot(xvfb)
    game = session.start(installed_game(wine, "--record", windows_path(journal), "--trace", windows_path(trace)))
    title_shown(xvfb, texts, e2e.open_game_window(xvfb))

    # The pointer is not put anywhere first: in relative mode a jump of
    # the pointer is a movement, which would carry the racket off.
    e2e.press_left_button(xvfb, until=lambda: e2e.shows(texts, shoot(), e2e.START_BANNER), what="the START banner")
    # The speed meter's reading against the game's pace is the Linux
    # tests' to check.
    e2e.wait_for_play(shoot, texts)
    # The racket a little back from the far end of its reach first, so
    # that it has room to follow the mouse up.
    xvfb.xdotool("mousemove_relative", "--", "0", "40")
    e2e.racket_at_rest(shoot)
    # Wine drops pointer motion that reaches it before its own warp of the
    # pointer back to the window's centre (the game recentres it every
    # tick), as a player's hand sometimes goes unseen: a movement the racket
    # has not followed in 3 s is made again (journal 400,300 for 700 ticks
    # after the movement, in 3 of 6 loaded runs).
    e2e.racket_follows_mouse(xvfb, shoot, shoot(), again=3.0)
    for key, measure, sign, what in (("Up", e2e.far_edge, -1, "far edge row"), ("Left", e2e.table_width, +1, "table width")):
        e2e.hold_key_moves(xvfb, shoot, key, measure, sign, what)
    e2e.escape(xvfb, game, "in play")
    return journal, trace


def title_shown(xvfb, texts, window):
    """The title screen with every one of its texts."""
    # Under a bare X server wine's window does not take the keyboard by
    # itself (a window manager would give it).
    xvfb.xdotool("windowfocus", "--sync", window)
    first = e2e.wait_for("the title screen", e2e.shot_showing(lambda: e2e.screenshot(xvfb), texts, e2e.TITLE_TEXTS[0]))
    for entry in e2e.TITLE_TEXTS:
        wrong = e2e.read_text(texts, first, entry)
        if wrong:
            raise e2e.Failure("the title screen does not show " + wrong)


def from_elsewhere(session, wine, arguments, workdir):
    """Started in another folder, as from a console there: the data beside
    vantar.exe, the journal named without a folder where it was started."""
    xvfb = session.xvfb
    folder = os.path.join(workdir, "elsewhere")
    os.mkdir(folder)
    game = session.start(installed_game(wine, "--record", "here.journal"), cwd=folder)
    title_shown(xvfb, e2e.Texts(arguments.glyphs), e2e.open_game_window(xvfb))
    # A second game naming the journal the first one writes is refused
    # at once.
    second = subprocess.run(["wine", *installed_game(wine, "--record", "here.journal")],
                            cwd=folder, env=wine.env, capture_output=True, text=True, timeout=60)
    refusal = "vantar: the journal here.journal is already being written by another vantar\n"
    if second.returncode != 1 or second.stderr != refusal:
        raise e2e.Failure("a second game on the same journal: status %d, %r" % (second.returncode, second.stderr))
    e2e.escape(xvfb, game, "started from another folder")
    if game.stderr():
        raise e2e.Failure("started from another folder the game said %r" % game.stderr())
    if not os.path.isfile(os.path.join(folder, "here.journal")):
        raise e2e.Failure("the journal named without a folder is not in the folder the game was started in")
    if os.path.exists(os.path.join(wine.folder, "here.journal")):
        raise e2e.Failure("the journal named without a folder went beside the game")


FONT = os.path.join("data", "fonts", "DejaVuSansMono.ttf")


def without_font(session, wine, workdir):
    """The font removed: one line naming it, the same in a box, and the game
    goes on without its texts."""
    xvfb = session.xvfb
    font = os.path.join(wine.folder, FONT)
    kept = os.path.join(workdir, "font.ttf")
    shutil.move(font, kept)
    try:
        game = session.start(installed_game(wine), cwd=workdir)
        e2e.open_game_window(xvfb)
        box = e2e.wait_for("the box naming the missing font", lambda: xvfb.viewable_window_named("VANTAR"))
        xvfb.xdotool("windowfocus", "--sync", box)
        xvfb.xdotool("key", "Return")
        e2e.wait_for("the box to close", lambda: xvfb.window_named("VANTAR") is None)
        window = e2e.wait_for("the game window", lambda: xvfb.viewable_window_named("vantar"))
        xvfb.xdotool("windowfocus", "--sync", window)
        e2e.escape(xvfb, game, "without the font")
    finally:
        session.game.stop()
        shutil.move(kept, font)
    line = "vantar: cannot read data/fonts/DejaVuSansMono.ttf: the texts stay invisible\n"
    if game.stderr() != line:
        raise e2e.Failure("without the font the game said %r, not %r" % (game.stderr(), line))


def console_status(wine, workdir):
    """In a console, as a player types: the status of a bad command line in
    %errorlevel%, and /? the help."""
    game = windows_path(os.path.join(wine.folder, "vantar.exe"))
    typed = ('"%s" --nope\r\necho status=%%errorlevel%%\r\n"%s" /?\r\necho status=%%errorlevel%%\r\nexit\r\n'
             % (game, game))
    # From a file: wine's cmd loses what follows the first line of a pipe.
    commands = os.path.join(workdir, "typed.txt")
    with open(commands, "w") as f:
        f.write(typed)
    with open(commands) as f:
        result = subprocess.run(["wine", "cmd"], stdin=f, env=wine.env, cwd=workdir, capture_output=True,
                                timeout=120)
    said = result.stdout.decode(errors="replace") + result.stderr.decode(errors="replace")
    statuses = re.findall(r"status=(\d+)", said)
    if statuses != ["2", "0"] or "usage: vantar" not in said or "--record FILE   write a journal" not in said:
        raise e2e.Failure("in the console --nope and /? gave the statuses %s and printed %r" % (statuses, said))


def same_trace(arguments, journal, trace):
    with open(trace, "rb") as traced:
        expected = traced.read()
    if b"\r" in expected:
        raise e2e.Failure("the trace has CR LF lines, not the LF lines of Linux")
    result = subprocess.run([arguments.sim, "--input", journal], capture_output=True, timeout=120)
    if result.returncode != 0:
        raise e2e.Failure("vantar-sim on the journal: status %d" % result.returncode)
    if result.stdout != expected:
        ours, theirs = result.stdout.splitlines(), expected.splitlines()
        at = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
        raise e2e.Failure("vantar-sim's output on the journal differs from the game's trace at line %d "
                          "(%d lines against %d)" % (at + 1, len(ours), len(theirs)))
    if expected.count(b"\n") < 100:
        raise e2e.Failure("the trace has only %d lines" % expected.count(b"\n"))


def without_opengl_33(xvfb, wine):
    """On a driver that offers no OpenGL 3.3 (Mesa told to offer 2.1) the
    installed game says so as on Linux: a box titled ERROR, one line on
    stderr, status 1."""
    env = dict(wine.env, MESA_GL_VERSION_OVERRIDE="2.1", MESA_GLSL_VERSION_OVERRIDE="120")
    process = subprocess.Popen(["wine", *installed_game(wine)], cwd=wine.folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for name, key in (("screen mode", "Escape"), ("ERROR", "Return")):
            box = e2e.wait_for("the %s box without OpenGL 3.3" % name, lambda: xvfb.viewable_window_named(name))
            xvfb.xdotool("windowfocus", "--sync", box)
            xvfb.xdotool("key", key)
        try:
            _, said = process.communicate(timeout=e2e.PATIENCE)
        except subprocess.TimeoutExpired:
            raise e2e.Failure("without OpenGL 3.3 the game did not end after its error box")
        if process.returncode != 1 or said != "vantar: graphics start-up failed\n":
            raise e2e.Failure("without OpenGL 3.3: status %d, stderr %r" % (process.returncode, said))
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def uninstall(wine, folder=None):
    folder = folder or wine.folder
    result = wine.run(os.path.join(folder, "uninstall.exe"), "/S")
    if result.returncode != 0:
        raise e2e.Failure("the uninstaller ended with status %d" % result.returncode)
    left = [path for path in (folder, wine.shortcut) if os.path.exists(path)]
    if left:
        raise e2e.Failure("the uninstaller left %s" % ", ".join(left))
    if wine.registered() is not None:
        raise e2e.Failure("the uninstaller left the entry in the installed programs")


def update_in_own_folder(wine, setup):
    """Installed with /D into a folder of the user's, then run again without
    it: the update goes into that folder, and the entry stays the one."""
    chosen = os.path.join(wine.prefix, "drive_c", "Games", "VANTAR")
    if wine.run(setup, "/S", r"/D=C:\Games\VANTAR").returncode != 0:
        raise e2e.Failure("the installer into C:\\Games\\VANTAR failed")
    # A file lost since: the update puts it back where the game is.
    os.remove(os.path.join(chosen, "data", "field.x"))
    if wine.run(setup, "/S").returncode != 0:
        raise e2e.Failure("the installer run again failed")
    if os.path.exists(wine.folder):
        raise e2e.Failure("the update went into the default folder %s" % wine.folder)
    if not os.path.isfile(os.path.join(chosen, "data", "field.x")):
        raise e2e.Failure("the update did not go into the folder the game was installed to")
    entry = wine.registered() or ""
    if len(re.findall(r"InstallLocation\s+REG_SZ\s+C:\\Games\\VANTAR\s*$", entry, re.M | re.I)) != 1:
        raise e2e.Failure("after the update the installed programs' entry is %r" % entry)
    uninstall(wine, chosen)


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("setup")
    parser.add_argument("sim")
    parser.add_argument("glyphs")
    arguments = parser.parse_args()
    # Beside the template, on its file system: the prefix's copy links
    # wine's DLLs rather than copying them.
    beside = os.path.dirname(os.path.abspath(os.environ["VANTAR_WINE_TEMPLATE"]))
    status = e2e.run_in_workdir(run, arguments, "vantar-windows-", keep=keep_without_prefix, folder=beside)
    if status == 0:
        print("installed, played, recorded and traced, replayed by vantar-sim, refused without OpenGL 3.3, started "
              "from another folder, named its missing font, gave its status to the console, uninstalled; updated "
              "in its own folder and uninstalled from there")
    return status


def run(arguments, workdir):
    with e2e.GameOnXvfb("wine", workdir, start=False) as session:
        wine = Wine(session.xvfb, workdir)
        try:
            session.env, session.cwd = wine.env, wine.folder
            install(wine, arguments.setup)
            journal, trace = play(session, wine, arguments, workdir)
            same_trace(arguments, journal, trace)
            without_opengl_33(session.xvfb, wine)
            from_elsewhere(session, wine, arguments, workdir)
            without_font(session, wine, workdir)
            console_status(wine, workdir)
            uninstall(wine)
            update_in_own_folder(wine, arguments.setup)
        finally:
            wine.stop()


def keep_without_prefix(workdir):
    """A failed run's folder keeps the journals, the trace, the game's stderr
    and the last screenshot; the wine prefix (hundreds of MB) goes."""
    shutil.rmtree(os.path.join(workdir, "prefix"), ignore_errors=True)
    e2e.keep_last_screenshot(workdir)


if __name__ == "__main__":
    sys.exit(main())
