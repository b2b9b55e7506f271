#!/usr/bin/env python3
"""The game as a user's machine gets it.

  install_test.py layout BUILD VERSION [--glyphs GLYPHS] [--desktop-validate TOOL] [--appstream TOOL]
      cmake --install BUILD into a fresh prefix; the layout; the launcher run
      from elsewhere (--version, --help, an unknown argument); with GLYPHS,
      under a private Xvfb the installed game started from elsewhere draws
      the title screen over the table.
  install_test.py package BUILD VERSION
      cpack -G DEB of BUILD's configuration into a fresh folder; the
      package's contents; dpkg-deb -x of it runs. Installed for real with
      dpkg -i (and removed again) only as root with CI set.
"""
import argparse
import filecmp
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import vantar_e2e as e2e  # noqa: E402

Failure = e2e.Failure

# Every installed file, relative to the prefix (icons apart: any hicolor size).
LAYOUT = [
    ("bin/vantar", "launcher"),
    ("lib/vantar/vantar", "elf"),
    ("lib/vantar/libtonebox.so", "file"),
    ("share/applications/vantar.desktop", "file"),
    ("share/metainfo/vantar.metainfo.xml", "file"),
    ("share/man/man6/vantar.6", "file"),
]
DATA = sorted(name for name in os.listdir(os.path.join(REPO_ROOT, "data"))
              if os.path.splitext(name)[1] in (".x", ".bmp", ".wav"))


def run(command, cwd=None, env=None, timeout=60):
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)


def check(command, what, cwd=None):
    result = run(command, cwd=cwd)
    if result.returncode != 0:
        raise Failure("%s failed (%d): %s%s" % (what, result.returncode, result.stdout, result.stderr))
    return result.stdout


def desktop_string(value):
    """A desktop entry's string value: backslash escapes undone."""
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def exec_arguments(value):
    """The arguments a desktop launcher makes of an Exec value: the string
    escapes, then words split at spaces outside double quotes, in which a
    backslash keeps the next of " ` $ \\; %% is a percent sign."""
    value = desktop_string(value)
    words, word, quoted, started, i = [], [], False, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
            word.append(value[i + 1])
            i += 1
        elif c == '"':
            quoted, started = not quoted, True
        elif c == " " and not quoted:
            if word or started:
                words.append("".join(word))
            word, started = [], False
        elif c == "%" and i + 1 < len(value) and value[i + 1] == "%":
            word.append("%")
            i += 1
        else:
            word.append(c)
        i += 1
    if quoted:
        raise Failure("an unclosed quote in Exec=%s" % value)
    if word or started:
        words.append("".join(word))
    return words


def desktop_entry(path):
    keys = {}
    with open(path) as entry:
        for line in entry:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    return keys


def check_layout(root, prefix, version, data_from=None):
    """The files under root (an install prefix, or a package's root for
    prefix /usr); `prefix` is where the desktop entry must say it lives."""
    for name, kind in LAYOUT:
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            raise Failure("%s is not installed" % name)
        if kind in ("launcher", "elf") and not os.access(path, os.X_OK):
            raise Failure("%s is not executable" % name)
    dynamic = check(["readelf", "-d", os.path.join(root, "lib/vantar/vantar")], "readelf")
    if "(RUNPATH)" not in dynamic or "[$ORIGIN]" not in dynamic:
        raise Failure("the game is not given RUNPATH $ORIGIN for its private library folder:\n" + dynamic)
    for name in DATA:
        installed = os.path.join(root, "share/vantar/data", name)
        if not os.path.isfile(installed):
            raise Failure("data/%s is not installed" % name)
        if data_from and not filecmp.cmp(os.path.join(data_from, name), installed, shallow=False):
            raise Failure("the installed data/%s differs from the repository's" % name)
    extra = sorted(set(os.listdir(os.path.join(root, "share/vantar/data"))) - set(DATA))
    if extra:
        raise Failure("share/vantar/data holds more than the game's data: %s" % extra)
    icons = glob.glob(os.path.join(root, "share/icons/hicolor/*/apps/vantar.*"))
    if not icons:
        raise Failure("no icon under share/icons/hicolor")
    made = os.path.join(REPO_ROOT, "data/icons/vantar.svg")
    scalable = os.path.join(root, "share/icons/hicolor/scalable/apps/vantar.svg")
    if data_from and os.path.isfile(made) and not (os.path.isfile(scalable) and filecmp.cmp(made, scalable, False)):
        raise Failure("the scalable icon is not the one the icon generator made")

    entry = desktop_entry(os.path.join(root, "share/applications/vantar.desktop"))
    expected = {"Type": "Application", "Categories": "Game;ArcadeGame;", "Icon": "vantar"}
    for key, value in expected.items():
        if entry.get(key) != value:
            raise Failure("the desktop entry's %s is %r, not %r" % (key, entry.get(key), value))
    # What a desktop makes of the paths, spaces and all.
    command = exec_arguments(entry.get("Exec", ""))
    if command != [prefix + "/bin/vantar"]:
        raise Failure("the desktop entry runs %r, not %r" % (command, prefix + "/bin/vantar"))
    folder = desktop_string(entry.get("Path", ""))
    if folder != prefix + "/share/vantar":
        raise Failure("the desktop entry starts in %r, not %r" % (folder, prefix + "/share/vantar"))
    with open(os.path.join(root, "share/man/man6/vantar.6")) as page:
        head = page.readline().split()
    if head[:3] != [".TH", "VANTAR", "6"] or ('"vantar %s"' % version) not in " ".join(head):
        raise Failure("the man page does not open as section 6 of vantar %s: %s" % (version, head))
    with open(os.path.join(root, "share/metainfo/vantar.metainfo.xml")) as metainfo:
        text = metainfo.read()
    if '<launchable type="desktop-id">vantar.desktop</launchable>' not in text or \
            ('<release version="%s"' % version) not in text:
        raise Failure("the metainfo does not launch vantar.desktop or lacks release %s" % version)


def check_command_line(launcher, version, elsewhere):
    """The installed command from another folder: what Linux users expect of
    --version and --help; any other argument ignored (the game goes on to
    look for a display, and finds none)."""
    result = run([launcher, "--version"], cwd=elsewhere)
    if result.returncode != 0 or result.stdout != "vantar %s\n" % version:
        raise Failure("vantar --version gave %d and %r" % (result.returncode, result.stdout))
    result = run([launcher, "--help"], cwd=elsewhere)
    if result.returncode != 0 or not result.stdout.startswith("usage: vantar"):
        raise Failure("vantar --help gave %d and %r" % (result.returncode, result.stdout[:80]))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    result = run([launcher, "--full-screen", "-x"], cwd=elsewhere, env=env, timeout=5)
    if result.returncode != 1 or not result.stderr.startswith("vantar: ") or "data" in result.stderr:
        raise Failure("an unknown argument was not ignored: status %d, %r" % (result.returncode, result.stderr))
    # A journal named relative to where the command runs, not to the data
    # folder the game starts in: found there, and refused for what it holds.
    with open(os.path.join(elsewhere, "my match.journal"), "w") as journal:
        journal.write("not a journal\n")
    result = run([launcher, "--replay", "my match.journal"], cwd=elsewhere, env=env, timeout=5)
    expected = "vantar: %s/my match.journal: line 1: not a journal" % elsewhere
    if result.returncode != 2 or not result.stderr.startswith(expected):
        raise Failure("--replay of a relative name gave %d and %r" % (result.returncode, result.stderr))


def check_title_drawn(launcher, glyphs, elsewhere, workdir):
    """Started from another folder, the installed game finds its data: the
    title screen over the textured table."""
    texts = e2e.Texts(glyphs)
    xvfb = e2e.Xvfb()
    game = None
    try:
        game = e2e.Game(xvfb, launcher, workdir, cwd=elsewhere)
        e2e.open_game_window(xvfb)
        shot = e2e.wait_for("the title screen", lambda: (lambda s: s if e2e.shows(texts, s, e2e.TITLE_TEXTS[0])
                                                         else None)(e2e.screenshot(xvfb)))
        # The meshes and textures from the data folder: the player's red
        # racket, the field's blue lines, the orange disk. Without them only
        # the grey ground shows.
        for what, least, colour in (
                ("red racket", 1500, lambda c: c[0] > 150 and c[1] < 80 and c[2] < 80),
                ("blue field lines", 3000, lambda c: c[2] > 150 and c[0] < 110 and c[2] - c[1] > 40),
                ("orange disk", 400, lambda c: c[0] > 200 and c[1] > 110 and c[2] < 90)):
            found = shot.count(0, 240, 800, 560, colour)
            if found < least:
                raise Failure("the title screen shows no %s (%d pixels)" % (what, found))
        e2e.escape(xvfb, game, "from the title screen")
    finally:
        if game:
            game.stop()
        xvfb.stop()


def layout(arguments, workdir):
    # A prefix with a space and a dollar sign, as a user's folder may have.
    prefix = os.path.join(workdir, "my games $1")
    elsewhere = os.path.join(workdir, "elsewhere")
    os.makedirs(elsewhere)
    check(["cmake", "--install", arguments.build, "--prefix", prefix], "cmake --install")
    check_layout(prefix, prefix, arguments.version, data_from=os.path.join(REPO_ROOT, "data"))
    if arguments.desktop_validate:
        check([arguments.desktop_validate, os.path.join(prefix, "share/applications/vantar.desktop")],
              "desktop-file-validate")
    if arguments.appstream:
        check([arguments.appstream, "validate", "--no-net", os.path.join(prefix, "share/metainfo/vantar.metainfo.xml")],
              "appstreamcli validate")

    launcher = os.path.join(prefix, "bin", "vantar")
    check_command_line(launcher, arguments.version, elsewhere)
    # Through a link, as from a folder on the user's PATH.
    link = os.path.join(elsewhere, "vantar-link")
    os.symlink(launcher, link)
    check_command_line(link, arguments.version, elsewhere)
    if arguments.glyphs:
        check_title_drawn(link, arguments.glyphs, elsewhere, workdir)


def package(arguments, workdir):
    out = os.path.join(workdir, "package")
    check(["cpack", "-G", "DEB", "--config", os.path.join(arguments.build, "CPackConfig.cmake"), "-B", out],
          "cpack -G DEB", cwd=arguments.build)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        raise Failure("cpack made %d packages" % len(debs))
    deb = debs[0]
    for field, value in (("Package", "vantar"), ("Version", arguments.version), ("Section", "games"),
                         ("Recommends", "zenity")):
        got = check(["dpkg-deb", "-f", deb, field], "dpkg-deb -f").strip()
        if got != value:
            raise Failure("the package's %s is %r, not %r" % (field, got, value))
    listing = check(["dpkg-deb", "-c", deb], "dpkg-deb -c")
    paths = {line.split()[-1] for line in listing.splitlines() if line.strip()}
    for name, _ in LAYOUT:
        if "./usr/" + name not in paths:
            raise Failure("the package does not hold /usr/%s" % name)

    root = os.path.join(workdir, "root")
    check(["dpkg-deb", "-x", deb, root], "dpkg-deb -x")
    check_layout(os.path.join(root, "usr"), "/usr", arguments.version)
    elsewhere = os.path.join(workdir, "elsewhere")
    os.makedirs(elsewhere)
    check_command_line(os.path.join(root, "usr/bin/vantar"), arguments.version, elsewhere)

    # Installing for real changes the machine: only on a throwaway CI one.
    if os.environ.get("CI") and os.geteuid() == 0:
        check(["dpkg", "-i", deb], "dpkg -i")
        try:
            check_command_line("/usr/bin/vantar", arguments.version, elsewhere)
        finally:
            check(["dpkg", "-r", "vantar"], "dpkg -r")
        if os.path.exists("/usr/bin/vantar") or os.path.exists("/usr/lib/vantar/vantar"):
            raise Failure("dpkg -r vantar left the game behind")


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    layout_parser = commands.add_parser("layout")
    layout_parser.add_argument("build")
    layout_parser.add_argument("version")
    layout_parser.add_argument("--glyphs")
    layout_parser.add_argument("--desktop-validate")
    layout_parser.add_argument("--appstream")
    package_parser = commands.add_parser("package")
    package_parser.add_argument("build")
    package_parser.add_argument("version")
    arguments = parser.parse_args()

    run = {"layout": layout, "package": package}[arguments.command]
    return e2e.run_in_workdir(run, arguments, "vantar-install-", failures=(Failure, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
