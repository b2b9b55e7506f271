#!/usr/bin/env bash
# Runs a Windows program under wine the way the tests need it: in a wine
# prefix of its own (a copy of the run's template, made by
# windows/wine_template.sh) under a temporary folder, so that nothing it
# writes (an installer's shortcuts, registry entries) reaches the real home
# folder or another test; with crash dialogs off, so that a crash fails at
# once; with wine's menu builder off. The exit status is the program's.
#
#   wine_run.sh PROGRAM.exe [ARGUMENTS...]
#
#   VANTAR_WINE_TEMPLATE  the template prefix (required)
#   VANTAR_WINE_DISPLAY   1: start a private Xvfb for the program (windows,
#                         OpenGL); the display is picked free by Xvfb itself
#   VANTAR_WINE_KEEP      a folder to receive the prefix's drive_c when done
set -euo pipefail
template=${VANTAR_WINE_TEMPLATE:?the template prefix (windows/wine_template.sh)}
[ -f "$template/.complete" ] || { echo "wine_run: no complete template at $template" >&2; exit 2; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantar-wine.XXXXXX")
export WINEPREFIX=$scratch/prefix
xvfb=
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The copy: wine's own DLLs (most of the 700 MB) are never written, so they
# are hard links; everything a program may write is a real copy.
mkdir -p "$WINEPREFIX/drive_c"
cp -al "$template/drive_c/windows" "$WINEPREFIX/drive_c/windows"
find "$WINEPREFIX/drive_c/windows" -maxdepth 1 -type f -exec sh -c 'cp --remove-destination "$0" "$0.copy" && mv "$0.copy" "$0"' {} \;
shopt -s dotglob
for entry in "$template"/* "$template"/drive_c/*; do
  case ${entry#"$template"/} in drive_c | drive_c/windows) continue ;; esac
  cp -a "$entry" "$WINEPREFIX/${entry#"$template"/}"
done
rm -f "$WINEPREFIX/dosdevices/z:"
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn ../drive_c "$WINEPREFIX/dosdevices/c:"
ln -sfn / "$WINEPREFIX/dosdevices/z:"

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
if [ "${VANTAR_WINE_DISPLAY:-0}" = 1 ]; then
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$scratch/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  export DISPLAY=:$(head -1 "$scratch/display")
  export LIBGL_ALWAYS_SOFTWARE=1
fi
status=0
wine "$@" || status=$?
if [ -n "${VANTAR_WINE_KEEP:-}" ]; then
  mkdir -p "$VANTAR_WINE_KEEP" && cp -a "$WINEPREFIX/drive_c/." "$VANTAR_WINE_KEEP/"
fi
exit "$status"
