#!/usr/bin/env python3
"""The game as a user's machine gets it.

  install_test.py layout BUILD VERSION [checks]
      cmake --install BUILD into a fresh prefix: the plain layout; the
      launcher run from elsewhere (--version, --help, an unknown option, a
      plain argument), and vantar-sim as its man page's examples run it;
      with --glyphs, under a private Xvfb the installed game started from
      elsewhere draws the title screen over the table.
  install_test.py package VERSION [checks] [--lintian TOOL]
      dpkg-buildpackage of a copy of the source, with the maintainer set at
      build time: the package's fields, lintian (no error, no warning), its
      games layout, dpkg-deb -x of it runs. Then, as root, installed with apt
      into a clean minimal Debian 12 root (scripts/debian-root.sh): there
      --version, the title screen over the table under Xvfb, and after
      apt-get remove nothing of it left. Without root that part is skipped,
      and says so.

  checks: --glyphs GLYPHS --desktop-validate TOOL --appstream TOOL --rsvg TOOL
"""
import argparse
import filecmp
import glob
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import vantar_e2e as e2e  # noqa: E402

Failure = e2e.Failure

# Where each layout puts the command, the game with its sound library, and
# the folder that holds data/, relative to the prefix.
LAYOUTS = {
    "plain": {"bin": "bin", "lib": "lib/vantar", "data": "share/vantar"},
    "games": {"bin": "games", "lib": "lib/games/vantar", "data": "share/games/vantar"},
}
# Installed by both layouts, relative to the prefix (the man page may be
# compressed).
SHARED = ["share/applications/vantar.desktop", "share/metainfo/vantar.metainfo.xml",
          "share/icons/hicolor/scalable/apps/vantar.svg"]
ICON_SIZES = (48, 64, 128, 256)
DATA = sorted(name for name in os.listdir(os.path.join(REPO_ROOT, "data"))
              if os.path.splitext(name)[1] in (".x", ".bmp", ".wav"))
# The pictures of each phase the README shows.
with open(os.path.join(REPO_ROOT, "README.md")) as readme:
    SCREENSHOTS = sorted(set(re.findall(r"\(docs/(\w+\.png)\)", readme.read())))


def run(command, cwd=None, env=None, timeout=60):
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)


def check(command, what, cwd=None, env=None, timeout=60):
    result = run(command, cwd=cwd, env=env, timeout=timeout)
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



def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise Failure("%s is not a PNG picture" % path)
    return struct.unpack(">II", head[16:24])


def check_icons(root, rsvg, workdir):
    """A PNG of each size; with rsvg-convert, each one the picture that an
    SVG renderer of its own makes of the scalable icon at that size."""
    scalable = os.path.join(root, "share/icons/hicolor/scalable/apps/vantar.svg")
    for size in ICON_SIZES:
        icon = os.path.join(root, "share/icons/hicolor/%dx%d/apps/vantar.png" % (size, size))
        if not os.path.isfile(icon):
            raise Failure("no %dx%d icon" % (size, size))
        if png_size(icon) != (size, size):
            raise Failure("the %dx%d icon is %dx%d" % ((size, size) + png_size(icon)))
        if not rsvg:
            continue
        rendered = os.path.join(workdir, "rendered-%d.png" % size)
        check([rsvg, "-w", str(size), "-h", str(size), scalable, "-o", rendered], "rsvg-convert")
        # Root mean square difference over the colour and alpha channels, 0 to 1.
        result = run(["compare", "-metric", "RMSE", icon, rendered, "null:"])
        found = re.search(r"\(([0-9.e-]+)\)", result.stderr)
        if not found:
            raise Failure("compare gave no difference: %s" % result.stderr.strip())
        # The two renderers differ only along edges, by 0.007 to 0.011; every
        # shape moved by half a pixel gives 0.085, red and blue swapped 0.04.
        if float(found.group(1)) > 0.025:
            raise Failure("the %dx%d icon differs from the scalable one drawn at that size (RMSE %s)"
                          % (size, size, found.group(1)))


def check_metainfo(path, version):
    with open(path) as metainfo:
        text = metainfo.read()
    if '<launchable type="desktop-id">vantar.desktop</launchable>' not in text or \
            ('<release version="%s"' % version) not in text:
        raise Failure("the metainfo does not launch vantar.desktop or lacks release %s" % version)
    images = [image.text for image in ElementTree.parse(path).getroot().iter("image")]
    named = sorted(os.path.basename(image) for image in images)
    if not SCREENSHOTS or named != SCREENSHOTS:
        raise Failure("the metainfo names the screenshots %s, the README shows %s" % (named, SCREENSHOTS))
    for image in images:
        if not re.match(r"https://[^/]+.*/docs/\w+\.png$", image):
            raise Failure("the screenshot %r is not an https address of a docs/ picture" % image)


def check_layout(root, prefix, version, layout, arguments, workdir, data_from=None):
    """The files under root (an install prefix, or a package's root for
    prefix /usr) in the named layout; `prefix` is where the desktop entry
    must say it lives."""
    places = LAYOUTS[layout]
    command = os.path.join(places["bin"], "vantar")
    sim = os.path.join(places["bin"], "vantar-sim")
    game = os.path.join(places["lib"], "vantar")
    for name in [command, sim, game, os.path.join(places["lib"], "libtonebox.so")] + SHARED:
        if not os.path.isfile(os.path.join(root, name)):
            raise Failure("%s is not installed" % name)
    for name in (command, sim, game):
        if not os.access(os.path.join(root, name), os.X_OK):
            raise Failure("%s is not executable" % name)
    dynamic = check(["readelf", "-d", os.path.join(root, game)], "readelf")
    if "(RUNPATH)" not in dynamic or "[$ORIGIN]" not in dynamic:
        raise Failure("the game is not given RUNPATH $ORIGIN for its private library folder:\n" + dynamic)
    data = os.path.join(root, places["data"], "data")
    for name in DATA:
        installed = os.path.join(data, name)
        if not os.path.isfile(installed):
            raise Failure("data/%s is not installed" % name)
        if data_from and not filecmp.cmp(os.path.join(data_from, name), installed, shallow=False):
            raise Failure("the installed data/%s differs from the repository's" % name)
    extra = sorted(set(os.listdir(data)) - set(DATA))
    if extra:
        raise Failure("%s/data holds more than the game's data: %s" % (places["data"], extra))
    check_icons(root, arguments.rsvg, workdir)

    entry_path = os.path.join(root, "share/applications/vantar.desktop")
    entry = desktop_entry(entry_path)
    expected = {"Type": "Application", "Categories": "Game;ArcadeGame;", "Icon": "vantar"}
    for key, value in expected.items():
        if entry.get(key) != value:
            raise Failure("the desktop entry's %s is %r, not %r" % (key, entry.get(key), value))
    # What a desktop makes of the paths, spaces and all.
    runs = exec_arguments(entry.get("Exec", ""))
    if runs != [prefix + "/" + command]:
        raise Failure("the desktop entry runs %r, not %r" % (runs, prefix + "/" + command))
    folder = desktop_string(entry.get("Path", ""))
    if folder != prefix + "/" + places["data"]:
        raise Failure("the desktop entry starts in %r, not %r" % (folder, prefix + "/" + places["data"]))
    for name in ("vantar", "vantar-sim"):
        pages = glob.glob(os.path.join(root, "share/man/man6/%s.6*" % name))
        if len(pages) != 1:
            raise Failure("share/man/man6 holds %d pages of %s" % (len(pages), name))
        with (gzip.open(pages[0], "rt") if pages[0].endswith(".gz") else open(pages[0])) as page:
            head = page.readline().split()
        if head[:3] != [".TH", name.upper(), "6"] or ('"vantar %s"' % version) not in " ".join(head):
            raise Failure("the man page of %s does not open as section 6 of vantar %s: %s" % (name, version, head))
    metainfo = os.path.join(root, "share/metainfo/vantar.metainfo.xml")
    check_metainfo(metainfo, version)
    if arguments.desktop_validate:
        check([arguments.desktop_validate, entry_path], "desktop-file-validate")
    if arguments.appstream:
        check([arguments.appstream, "validate", "--no-net", metainfo], "appstreamcli validate")
    return os.path.join(root, command)


def check_command_line(launcher, version, elsewhere, seen_as=None):
    """The installed command from another folder: what Linux users expect of
    --version and --help; an unknown option refused, a plain argument
    ignored (the game goes on to look for a display, and finds none).
    `seen_as` is that folder as the command sees it, when it runs inside a
    root."""
    result = run([launcher, "--version"], cwd=elsewhere)
    if result.returncode != 0 or result.stdout != "vantar %s\n" % version:
        raise Failure("vantar --version gave %d and %r %r" % (result.returncode, result.stdout, result.stderr))
    result = run([launcher, "--help"], cwd=elsewhere)
    if result.returncode != 0 or not result.stdout.startswith("usage: vantar"):
        raise Failure("vantar --help gave %d and %r" % (result.returncode, result.stdout[:80]))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    result = run([launcher, "--full-screen", "-x"], cwd=elsewhere, env=env, timeout=e2e.PATIENCE)
    if result.returncode != 2 or not result.stderr.startswith("vantar: unknown option '--full-screen' (see --help)\n"):
        raise Failure("an unknown option was not refused: status %d, %r" % (result.returncode, result.stderr))
    result = run([launcher, "a file.txt"], cwd=elsewhere, env=env, timeout=e2e.PATIENCE)
    if result.returncode != 1 or not result.stderr.startswith("vantar: no display to open"):
        raise Failure("a plain argument was not ignored: status %d, %r" % (result.returncode, result.stderr))
    # A journal named relative to where the command runs, not to the data
    # folder the game starts in: found there, and refused for what it holds.
    with open(os.path.join(elsewhere, "my match.journal"), "w") as journal:
        journal.write("not a journal\n")
    result = run([launcher, "--replay", "my match.journal"], cwd=elsewhere, env=env, timeout=e2e.PATIENCE)
    expected = "vantar: %s/my match.journal: line 1: not a journal" % (seen_as or elsewhere)
    if result.returncode != 2 or not result.stderr.startswith(expected):
        raise Failure("--replay of a relative name gave %d and %r" % (result.returncode, result.stderr))


def check_sim(sim, elsewhere):
    """The installed vantar-sim from another folder, as the man pages'
    examples run it: on a journal named relative to that folder, and on
    plain input."""
    with open(os.path.join(elsewhere, "m.journal"), "w") as journal:
        journal.write("vantar-journal 1 seed 1\n" + "400 300 1\n" * 3)
    from_journal = run([sim, "--input", "m.journal"], cwd=elsewhere)
    plain = subprocess.run([sim, "--seed", "1", "--frames", "3"], cwd=elsewhere, input="400 300 1\n" * 3,
                           capture_output=True, text=True, timeout=60)
    for what, result in (("on a journal", from_journal), ("on plain input", plain)):
        states = [line for line in result.stdout.splitlines() if not line.startswith("sound ")]
        if result.returncode != 0 or [line.split()[0] for line in states] != ["0", "1", "2"]:
            raise Failure("the installed vantar-sim %s gave %d and %r %r"
                          % (what, result.returncode, result.stdout[:200], result.stderr))
    if from_journal.stdout != plain.stdout:
        raise Failure("the installed vantar-sim plays a journal otherwise than its input with the same seed")


def check_title_drawn(launcher, glyphs, elsewhere, workdir):
    """Started from another folder, the installed game finds its data: the
    title screen over the textured table."""
    texts = e2e.Texts(glyphs)
    with e2e.GameOnXvfb(launcher, workdir, cwd=elsewhere) as session:
        xvfb = session.xvfb
        e2e.open_game_window(xvfb)
        shot = e2e.wait_for("the title screen", e2e.shot_showing(lambda: e2e.screenshot(xvfb), texts,
                                                                 e2e.TITLE_TEXTS[0]))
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
        e2e.escape(xvfb, session.game, "from the title screen")



def layout(arguments, workdir):
    # A prefix with a space and a dollar sign, as a user's folder may have.
    prefix = os.path.join(workdir, "my games $1")
    elsewhere = os.path.join(workdir, "elsewhere")
    os.makedirs(elsewhere)
    check(["cmake", "--install", arguments.build, "--prefix", prefix], "cmake --install")
    launcher = check_layout(prefix, prefix, arguments.version, "plain", arguments, workdir,
                            data_from=os.path.join(REPO_ROOT, "data"))
    check_command_line(launcher, arguments.version, elsewhere)
    check_sim(os.path.join(prefix, "bin", "vantar-sim"), elsewhere)
    # Through a link, as from a folder on the user's PATH.
    link = os.path.join(elsewhere, "vantar-link")
    os.symlink(launcher, link)
    check_command_line(link, arguments.version, elsewhere)
    if arguments.glyphs:
        check_title_drawn(link, arguments.glyphs, elsewhere, workdir)


# What dpkg-buildpackage is given of the checkout: neither build folders nor
# what an earlier package build left in debian/.
def source_to_copy(folder, names):
    if os.path.samefile(folder, REPO_ROOT):
        return [name for name in names if name == ".git" or name.startswith(("build", "fuzz-", "obj-"))]
    if os.path.samefile(folder, os.path.join(REPO_ROOT, "debian")):
        return [name for name in names if name in (".debhelper", "vantar", "tmp", "files", "debhelper-build-stamp")
                or name.endswith((".substvars", ".debhelper.log"))]
    return [name for name in names if name.endswith(".raw")]


def build_package(workdir, maintainer):
    source = os.path.join(workdir, "source", "vantar")
    shutil.copytree(REPO_ROOT, source, ignore=source_to_copy, symlinks=True)
    env = dict(os.environ, VANTAR_MAINTAINER=maintainer, DEB_BUILD_OPTIONS="parallel=%d" % min(4, len(os.sched_getaffinity(0))))
    result = run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=source, env=env, timeout=900)
    with open(os.path.join(workdir, "dpkg-buildpackage.log"), "w") as log:
        log.write(result.stdout + result.stderr)
    if result.returncode != 0:
        raise Failure("dpkg-buildpackage failed (%d): %s" % (result.returncode, result.stderr[-2000:]))
    debs = glob.glob(os.path.join(workdir, "source", "vantar_*.deb"))
    if len(debs) != 1:
        raise Failure("dpkg-buildpackage made %d packages of vantar" % len(debs))
    return debs[0]


ROOT_SCRIPT = os.path.join(REPO_ROOT, "scripts", "debian-root.sh")


def make_clean_root(folder):
    """A fresh minimal Debian 12 root in folder (scripts/debian-root.sh), or
    False where none can be had here."""
    made = run([ROOT_SCRIPT, "new", folder], timeout=900)
    if made.returncode == 77:
        print("install_package: the install into a clean root is skipped: %s" % made.stderr.strip())
        return False
    if made.returncode != 0:
        raise Failure("debian-root.sh new failed (%d): %s" % (made.returncode, made.stderr))
    return True


def in_root(root, *command, timeout=300):
    return check([ROOT_SCRIPT, "run", root] + list(command), " ".join(command), timeout=timeout)


def root_program(root, path, folder, workdir):
    """A host program that runs `path` inside the root from `folder` there,
    on the caller's display if it names one, as one process (every step
    execs)."""
    wrapper = os.path.join(workdir, "in-root-" + os.path.basename(path))
    with open(wrapper, "w") as out:
        out.write('#!/bin/sh\nexec "%s" run "%s" /usr/bin/env ${DISPLAY:+DISPLAY="$DISPLAY"} SDL_AUDIODRIVER=dummy '
                  '/bin/sh -c \'cd "$0" && exec "$@"\' "%s" "%s" "$@"\n' % (ROOT_SCRIPT, root, folder, path))
    os.chmod(wrapper, 0o755)
    return wrapper


def check_in_clean_root(deb, paths, arguments, workdir):
    """apt installs the package into a clean root, where it runs and draws
    the table; apt-get remove leaves nothing of it."""
    root = os.path.join(workdir, "clean-root")
    if not make_clean_root(root):
        return
    try:
        name = os.path.basename(deb)
        shutil.copy(deb, os.path.join(root, "root", name))
        in_root(root, "apt-get", "update", "-q")
        # The package's Depends alone must bring all the game needs.
        in_root(root, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "install", "-y", "-q",
                "--no-install-recommends", "/root/" + name, timeout=600)
        # Run from a folder of the root's own.
        folder = "/root/elsewhere"
        elsewhere = os.path.join(root, folder.lstrip("/"))
        os.makedirs(elsewhere)
        game = root_program(root, "/usr/games/vantar", folder, workdir)
        check_command_line(game, arguments.version, elsewhere, seen_as=folder)
        check_sim(root_program(root, "/usr/games/vantar-sim", folder, workdir), elsewhere)
        if arguments.glyphs:
            check_title_drawn(game, arguments.glyphs, elsewhere, workdir)
        in_root(root, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "remove", "-y", "-q", "vantar")
        left = [path for path in paths if os.path.lexists(os.path.join(root, path.lstrip("/")))]
        if left:
            raise Failure("apt-get remove vantar left %s" % left)
        known = run([ROOT_SCRIPT, "run", root, "dpkg-query", "-W", "vantar"])
        if known.returncode == 0:
            raise Failure("dpkg still knows vantar after its removal: %s" % known.stdout.strip())
    finally:
        shutil.rmtree(root, ignore_errors=True)


def package(arguments, workdir):
    maintainer = "VANTAR package test <package-test@example.org>"
    deb = build_package(workdir, maintainer)
    for field, value in (("Package", "vantar"), ("Version", arguments.version), ("Section", "games"),
                         ("Maintainer", maintainer), ("Recommends", "zenity")):
        got = check(["dpkg-deb", "-f", deb, field], "dpkg-deb -f").strip()
        if got != value:
            raise Failure("the package's %s is %r, not %r" % (field, got, value))
    if arguments.lintian:
        # Its temporary files in the work folder: lintian leaves one behind.
        result = run([arguments.lintian, "--fail-on", "error,warning", deb], env=dict(os.environ, TMPDIR=workdir),
                     timeout=300)
        complaints = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
        if result.returncode != 0 or complaints:
            raise Failure("lintian (%d): %s%s" % (result.returncode, result.stdout, result.stderr))
    else:
        print("install_package: lintian not found, the package is not checked with it")

    root = os.path.join(workdir, "unpacked")
    check(["dpkg-deb", "-x", deb, root], "dpkg-deb -x")
    launcher = check_layout(os.path.join(root, "usr"), "/usr", arguments.version, "games", arguments, workdir)
    elsewhere = os.path.join(workdir, "elsewhere")
    os.makedirs(elsewhere)
    check_command_line(launcher, arguments.version, elsewhere)
    check_sim(os.path.join(root, "usr", "games", "vantar-sim"), elsewhere)

    # Every file of the package, and the folders that are its own.
    listing = check(["dpkg-deb", "-c", deb], "dpkg-deb -c")
    paths = [line.split(None, 5)[5].split(" -> ")[0].lstrip(".") for line in listing.splitlines() if line.strip()]
    ours = [path for path in paths if not path.endswith("/") or "vantar" in path]
    check_in_clean_root(deb, ours, arguments, workdir)


def main():
    parser = argparse.ArgumentParser()
    checks = argparse.ArgumentParser(add_help=False)
    checks.add_argument("--glyphs")
    checks.add_argument("--desktop-validate")
    checks.add_argument("--appstream")
    checks.add_argument("--rsvg")
    commands = parser.add_subparsers(dest="command", required=True)
    layout_parser = commands.add_parser("layout", parents=[checks])
    layout_parser.add_argument("build")
    layout_parser.add_argument("version")
    package_parser = commands.add_parser("package", parents=[checks])
    package_parser.add_argument("version")
    package_parser.add_argument("--lintian")
    arguments = parser.parse_args()

    run = {"layout": layout, "package": package}[arguments.command]
    return e2e.run_in_workdir(run, arguments, "vantar-install-", failures=(Failure, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
