#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing VANTAR
# need, and nothing when they are all present. Runs apt-get as root, or
# through sudo. `scripts/setup.sh PACKAGE...` installs those alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libfontconfig-dev libx11-dev libxext-dev
  fonts-dejavu-core
  libpng-dev
  # online play: the NATS C client, and the relay (a NATS server) that the
  # tests start and scripts/relay.sh runs
  libnats-dev nats-server
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0
  xvfb xauth xdotool x11-utils imagemagick xfonts-base matchbox-window-manager
  # a desktop's window manager, whose edges and maximise resize the window
  openbox wmctrl
  # native Wayland: the compositor of the end-to-end test, and the program
  # SDL shows its message boxes with there
  weston zenity
  libassimp-dev
  desktop-file-utils appstream
  # the Debian package: built, checked, installed into a clean root; the icons against an SVG renderer
  debhelper lintian debootstrap librsvg2-bin
  clang libclang-rt-14-dev
  # hardening checks (scripts/check.sh) and the performance report
  valgrind python3
  # the browser build (scripts/web.sh: its libraries from Debian's source
  # packages) and its tests in headless Chromium (scripts/web.sh installs
  # npm when no npm is there: a Node.js of another origin brings its own)
  emscripten nodejs dpkg-dev chromium
  # the Windows build (scripts/windows.sh: its libraries from Debian's
  # source packages, libepoxy's with meson), its installer, and its tests
  # under wine; curl fetches the NATS C client's source package
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 meson ninja-build nsis wine wine64 curl
)
# Named packages alone, for a script that needs only those (scripts/relay.sh).
[ $# -gt 0 ] && packages=("$@")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
run=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  run=(sudo)
fi
"${run[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
