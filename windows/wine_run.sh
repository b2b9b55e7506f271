#!/usr/bin/env bash
# Runs a Windows program under wine the way the tests need it: in a wine
# prefix of its own (a copy of the run's template, windows/wine_template.sh,
# by windows/wine_prefix_copy.sh) in a temporary folder beside the
# template, so that nothing it writes (an installer's shortcuts, registry
# entries) reaches the real home folder or another test; with crash
# dialogs off, so that a crash fails at once; with wine's menu builder off. The exit status is the program's.
#
#   wine_run.sh PROGRAM.exe [ARGUMENTS...]
#
#   VANTAR_WINE_TEMPLATE  the template prefix (required)
#   VANTAR_WINE_DISPLAY   1: start a private Xvfb for the program (windows,
#                         OpenGL); the display is picked free by Xvfb itself
set -euo pipefail
template=${VANTAR_WINE_TEMPLATE:?the template prefix (windows/wine_template.sh)}
# Beside the template, on its file system, so that the copy can link
# wine's DLLs rather than copy them.
scratch=$(mktemp -d "$(dirname "$template")/vantar-wine.XXXXXX")
export WINEPREFIX=$scratch/prefix
xvfb=
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
"$(dirname "$0")/wine_prefix_copy.sh" "$template" "$WINEPREFIX"

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
if [ "${VANTAR_WINE_DISPLAY:-0}" = 1 ]; then
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$scratch/display" 2>/dev/null &
  xvfb=$!
  # Its display number, once it has one: 30 s for a loaded machine.
  for _ in $(seq 300); do
    [ -n "$(sed -n 1p "$scratch/display")" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "wine_run: Xvfb ended before reporting its display" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$(sed -n 1p "$scratch/display")" ] || { echo "wine_run: Xvfb reported no display in 30 s" >&2; exit 1; }
  export DISPLAY=:$(head -1 "$scratch/display")
  export LIBGL_ALWAYS_SOFTWARE=1
fi
status=0
wine "$@" || status=$?
exit "$status"
