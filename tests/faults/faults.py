#!/usr/bin/env python3
"""The real game against damaged data, no font, no sound and no display.

  faults.py data FILE GAME        FILE (one of the nine data files) missing,
                                  empty, cut in half and replaced by garbage
  faults.py data-all GAME         every data file missing at once
  faults.py no-font GAME          fontconfig finds no font at all
  faults.py library GAME [STAND]  libtonebox.so missing, not a library, and
                                  each stand-in library STAND (lacking names)
  faults.py audio GAME            no audio device the sound library can open
  faults.py display GAME          a display named that cannot be reached
  faults.py opengl GAME           an OpenGL library that is missing or has no GLX
  faults.py memcheck GAME         one short session under valgrind's memcheck
                                  (run by scripts/check.sh, not by ctest)

Every run but the display ones copies what it needs into a fresh folder
(never touching the repository's data/), runs the game there on a private
Xvfb, answers the prompt No, waits for a title screen that is not black,
clicks and waits for the match start to change the picture, presses Escape
and expects status 0, no message box, and on stderr nothing but one line
for each data file the game could not read.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import vantar_e2e as e2e  # noqa: E402  (the Xvfb harness of the end-to-end tests)
from vantar_e2e import Failure, wait_for  # noqa: E402

DATA_FILES = ["field.x", "racket.x", "disk.x", "field.bmp", "racket.bmp", "disk.bmp", "ground.bmp",
              "kako.wav", "kago.wav"]
# The line the game says for each one it goes on without.
LACKS = {
    "field.bmp": "the table is drawn without its texture",
    "racket.bmp": "the rackets are drawn without their texture",
    "disk.bmp": "the disk is drawn without its texture",
    "ground.bmp": "the ground is drawn without its texture",
    "field.x": "the table stays invisible",
    "racket.x": "the rackets stay invisible",
    "disk.x": "the disk stays invisible",
    "kako.wav": "the strikes and rebounds make no sound",
    "kago.wav": "the goals make no sound",
}


def unreadable(name):
    return "vantar: cannot read data/%s: %s\n" % (name, LACKS[name])


def damage(path, how):
    """Damages a copied data file: missing, empty, half, garbage."""
    if how == "missing":
        os.remove(path)
        return
    with open(path, "rb") as f:
        original = f.read()
    if how == "empty":
        data = b""
    elif how == "half":
        data = original[:len(original) // 2]
    else:
        # The same length of noise, the same noise on every run.
        noise = random.Random(len(original) * 31 + sum(map(ord, os.path.basename(path))))
        data = bytes(noise.getrandbits(8) for _ in range(max(len(original), 64)))
    with open(path, "wb") as f:
        f.write(data)


def folder_for(game, workdir, library=None):
    """A working folder with a copy of data/. With `library` set, the game is
    copied in too, beside that library file or (library == "") no library:
    the game looks for libtonebox.so beside itself only."""
    folder = tempfile.mkdtemp(prefix="run-", dir=workdir)
    shutil.copytree(os.path.join(REPO_ROOT, "data"), os.path.join(folder, "data"))
    if library is None:
        return folder, game
    copied = os.path.join(folder, "vantar")
    shutil.copy2(game, copied)
    if library:
        shutil.copy2(library, os.path.join(folder, "libtonebox.so"))
    return folder, copied


def settled(query):
    """`query` asked again when the window tree changed under xwininfo (a
    window that closes while it is read), as None for wait_for."""
    def attempt():
        try:
            return query()
        except Failure as failure:
            if "xwininfo" in str(failure):
                return None
            raise
    return attempt


def open_game_window(xvfb, patience):
    """The prompt answered No (Escape), then the game window."""
    # Named before it is mapped: only a box on the screen takes the focus.
    box = wait_for("the screen-mode prompt", settled(lambda: xvfb.viewable_window_named("screen mode")),
                   seconds=patience)
    xvfb.xdotool("windowfocus", "--sync", box)
    xvfb.xdotool("key", "Escape")
    wait_for("the game window", settled(lambda: xvfb.viewable_window_named("vantar")), seconds=patience)


def play_through(what, game, cwd, env_changes=None, prefix=(), patience=e2e.PATIENCE, said_expected=""):
    """One whole run on its own Xvfb; raises Failure naming `what`. The game
    runs under `prefix` (a tool and its options), every wait lasts up to
    `patience` seconds, and stderr must hold `said_expected`."""
    command = list(prefix) + [game]
    with e2e.GameOnXvfb(command[0], cwd, env=env_changes, cwd=cwd, options=command[1:]) as session:
        xvfb, process = session.xvfb, session.game.process
        open_game_window(xvfb, patience)
        title = wait_for(what + ": a title screen that is not black",
                         lambda: (lambda shot: shot if shot.mean_brightness(0, 0, 800, 600) > 0.02 else None)(
                             e2e.screenshot(xvfb)), seconds=patience)
        xvfb.xdotool("mousemove", "--sync", "400", "300")
        e2e.press_left_button(xvfb, until=lambda: e2e.screenshot(xvfb).changed(title) > 5000,
                              what=what + ": the match start to change the picture", seconds=patience)
        if wait_for("a settled window tree", settled(lambda: [xvfb.window_named("ERROR")])) != [None]:
            raise Failure(what + ": a message box came up")
        if process.poll() is not None:
            raise Failure("%s: the game ended by itself, status %d" % (what, process.returncode))
        xvfb.xdotool("key", "Escape")
        try:
            status = process.wait(patience)
        except subprocess.TimeoutExpired:
            raise Failure(what + ": the game did not end after Escape")
        said = session.game.stderr()
        if status != 0:
            raise Failure("%s: status %d after Escape: %s" % (what, status, said))
        if said != said_expected:
            raise Failure("%s: the game wrote on stderr %r, not %r" % (what, said[:2000], said_expected))
        return title


def damaged_data(arguments, workdir):
    for how in ("missing", "empty", "half", "garbage"):
        cwd, game = folder_for(arguments.game, workdir)
        target = os.path.join(cwd, "data", arguments.file)
        if not os.path.exists(target):
            raise Failure("data/%s is not in the repository's data folder" % arguments.file)
        damage(target, how)
        play_through("data/%s %s" % (arguments.file, how), game, cwd, said_expected=unreadable(arguments.file))


def all_data_missing(arguments, workdir):
    cwd, game = folder_for(arguments.game, workdir)
    shutil.rmtree(os.path.join(cwd, "data"))
    # In the order start-up loads them: textures, meshes, sounds.
    play_through("no data folder", game, cwd,
                 said_expected="".join(unreadable(name) for name in DATA_FILES[3:7] + DATA_FILES[:3] + DATA_FILES[7:]))


def no_font(arguments, workdir):
    cwd, game = folder_for(arguments.game, workdir)
    empty = os.path.join(cwd, "no-fonts")
    os.mkdir(empty)
    config = os.path.join(cwd, "fonts.conf")
    with open(config, "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n" % (empty, empty))
    without = play_through("no font", game, cwd, {"FONTCONFIG_FILE": config, "FONTCONFIG_PATH": empty})
    # Against the same title with the fonts: the texts are gone, and only
    # they (a few per cent of the picture).
    cwd, game = folder_for(arguments.game, workdir)
    normal = play_through("with the fonts", game, cwd)
    changed = normal.changed(without)
    if not 500 < changed < 0.1 * 800 * 600:
        raise Failure("without a font %d pixels of the title screen change" % changed)


def library(arguments, workdir):
    cwd, game = folder_for(arguments.game, workdir, library="")
    play_through("no libtonebox.so", game, cwd)

    cwd, game = folder_for(arguments.game, workdir, library="")
    with open(os.path.join(cwd, "libtonebox.so"), "wb") as f:
        f.write(b"\x7fELF not really a library" * 40)
    play_through("libtonebox.so not a library", game, cwd)

    for stand_in in arguments.stand_ins:
        cwd, game = folder_for(arguments.game, workdir, library=stand_in)
        play_through("libtonebox.so from %s" % os.path.basename(os.path.dirname(stand_in)), game, cwd)


def audio(arguments, workdir):
    cwd, game = folder_for(arguments.game, workdir)
    play_through("no such audio driver", game, cwd, {"SDL_AUDIODRIVER": "nosuchdriver"})
    cwd, game = folder_for(arguments.game, workdir)
    play_through("disk audio to a folder that does not exist", game, cwd,
                 {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(cwd, "none", "out.raw")})


def display(arguments, workdir):
    cases = [
        ("a display that does not exist", {"DISPLAY": ":999999"}),
        ("a Wayland socket that does not exist", {"WAYLAND_DISPLAY": "vantar-no-such-socket"}),
        ("both", {"DISPLAY": ":999999", "WAYLAND_DISPLAY": "vantar-no-such-socket"}),
    ]
    for what, changes in cases:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=workdir)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        env.update(changes)
        try:
            result = subprocess.run([arguments.game], cwd=REPO_ROOT, env=env, capture_output=True, text=True,
                                    timeout=10)
        except subprocess.TimeoutExpired:
            raise Failure(what + ": the game hangs")
        lines = result.stderr.splitlines()
        if result.returncode != 1 or len(lines) != 1 or not lines[0].startswith("vantar: "):
            raise Failure("%s: status %d, stderr %r; expected 1 and one line of ours"
                          % (what, result.returncode, result.stderr))


def opengl(arguments, workdir):
    """The OpenGL library SDL is told to load is missing or has no GLX in
    it: the load during the prompt finds nothing to load, and the game
    says it cannot make its window, in a box and on stderr, status 1."""
    for what, library in (("no such OpenGL library", "libvantar-no-such-gl.so.1"),
                          ("an OpenGL library without GLX", "libm.so.6")):
        xvfb = e2e.Xvfb()
        process = None
        try:
            process = subprocess.Popen([arguments.game], cwd=REPO_ROOT, env=dict(xvfb.env, SDL_OPENGL_LIBRARY=library),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            for name, key in (("screen mode", "Escape"), ("ERROR", "Return")):
                box = wait_for("%s: the %s box" % (what, name), settled(lambda: xvfb.viewable_window_named(name)))
                xvfb.xdotool("windowfocus", "--sync", box)
                xvfb.xdotool("key", key)
            try:
                _, said = process.communicate(timeout=e2e.PATIENCE)
            except subprocess.TimeoutExpired:
                raise Failure(what + ": the game did not end after its error box")
            if process.returncode != 1 or said != "vantar: cannot create the game window\n":
                raise Failure("%s: status %d, stderr %r" % (what, process.returncode, said))
        finally:
            if process and process.poll() is None:
                process.kill()
                process.wait()
            xvfb.stop()


def memcheck(arguments, workdir):
    """A short session under valgrind's memcheck: its report goes to a file,
    and any error in it (suppressions aside) makes the game's status 99."""
    cwd, game = folder_for(arguments.game, workdir)
    log = os.path.join(workdir, "memcheck.log")
    prefix = ["valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
              "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite", "--track-origins=yes",
              "--gen-suppressions=all", "--keep-debuginfo=yes", "--suppressions=" + os.path.join(REPO_ROOT, "tests", "valgrind.supp"),
              "--log-file=" + log]
    try:
        # llvmpipe on one thread: fewer threads for valgrind to serialise.
        play_through("under memcheck", game, cwd, {"LP_NUM_THREADS": "0"}, prefix, patience=180)
    except Failure:
        with open(log) as report:
            sys.stderr.write(report.read()[-20000:])
        raise
    with open(log) as report:
        print(report.read().strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("data")
    p.add_argument("file", choices=DATA_FILES)
    p.add_argument("game")
    for name in ("data-all", "no-font", "audio", "display", "opengl", "memcheck"):
        commands.add_parser(name).add_argument("game")
    p = commands.add_parser("library")
    p.add_argument("game")
    p.add_argument("stand_ins", nargs="*")
    arguments = parser.parse_args()
    arguments.game = os.path.abspath(arguments.game)

    run = {"data": damaged_data, "data-all": all_data_missing, "no-font": no_font, "library": library,
           "audio": audio, "display": display, "opengl": opengl, "memcheck": memcheck}[arguments.command]
    return e2e.run_in_workdir(run, arguments, "vantar-faults-")


if __name__ == "__main__":
    sys.exit(main())
