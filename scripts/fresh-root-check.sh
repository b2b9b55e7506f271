#!/usr/bin/env bash
# The README's two commands on a brand-new Debian 12 machine: a minimal root
# (debootstrap --variant=minbase bookworm, cached; see scripts/debian-root.sh)
# gets a clone of this checkout's committed HEAD, and, as root and with no
# display, runs
#   ./scripts/play.sh   which must install, build and reach the game: with no
#                       display, its one line about the window class, status 1
#   ./scripts/test.sh   which must pass every test and check.
# It prints how each ended and how long it took, and exits 0 when both did
# as they should. Not part of CI: it downloads every package setup.sh names
# (kept for the next run) and runs the whole suite once more.
#
#   scripts/fresh-root-check.sh            both commands
#   scripts/fresh-root-check.sh play       only the play command (or test)
#
# Its root and logs are in its work folder; the root is removed after a
# passing run, kept after a failing one for a look inside
# (scripts/debian-root.sh run ROOT bash). The root's /tmp is its own folder,
# not a tmpfs gone with the run: the folders the failed tests kept there
# (their screenshots, journals, logs) are copied, with ctest's logs, into
# WORK/kept/, and it prints where.
#
#   VANTAR_FRESH_ROOT_DIR  the work folder (default
#                          $XDG_CACHE_HOME/vantar/fresh-root-check, or
#                          ~/.cache/...); give each run at once its own:
#     VANTAR_FRESH_ROOT_DIR=$HOME/roots/a taskset -c 0-1 scripts/fresh-root-check.sh &
#     VANTAR_FRESH_ROOT_DIR=$HOME/roots/b taskset -c 2-3 scripts/fresh-root-check.sh &
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${VANTAR_FRESH_ROOT_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantar/fresh-root-check}
root=$work/root
kept=$work/kept
commands=${1:-play test}
for command in $commands; do
  case "$command" in
    play | test) ;;
    *) echo "usage: fresh-root-check.sh [play | test]" >&2; exit 2 ;;
  esac
done

head=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "fresh-root-check: uncommitted changes are left out: it checks the commit $head" >&2
fi

rm -rf --one-file-system "$root" "$kept"
mkdir -p "$work"
"$repo/scripts/debian-root.sh" new "$root"
git clone --quiet --no-checkout "$repo" "$root/root/vantar"
git -C "$root/root/vantar" checkout --quiet --detach "$head"
echo "fresh-root-check: $head in a fresh minimal Debian 12 root ($root)"

status=0
for command in $commands; do
  log=$work/$command.log
  started=$(date +%s)
  set +e
  VANTAR_ROOT_OWN_TMP=1 "$repo/scripts/debian-root.sh" run "$root" bash -c "cd /root/vantar && ./scripts/$command.sh" >"$log" 2>&1
  ended=$?
  set -e
  took=$(( $(date +%s) - started ))
  last=$(tail -n 1 "$log")
  case "$command" in
    # With no display the game says so in one line and ends with status 1.
    play) expected=1; [[ "$last" == "vantar: no display to open: "* ]] || expected=none ;;
    test) expected=0 ;;
  esac
  if [ "$ended" = "$expected" ]; then
    verdict=ok
  else
    verdict=FAIL
    status=1
  fi
  printf '%s %s.sh: status %d after %dm%02ds; last line: %s (log: %s)\n' \
    "$verdict" "$command" "$ended" $((took / 60)) $((took % 60)) "$last" "$log"
done

# What a failed run leaves to look at: each folder a failed test named
# ("files kept in /tmp/...", or beside the wine template for the Windows
# tests), and ctest's log of each build's last run.
keep_failed_tests() {
  local folder log
  mkdir -p "$kept"
  for folder in $(cat "$work"/*.log | sed -n 's|.*files kept in \(/[^) ]*\).*|\1|p' | sort -u); do
    [ -d "$root$folder" ] && cp -a "$root$folder" "$kept/"
  done
  for log in "$root"/root/vantar/build*/Testing/Temporary/LastTest.log \
             "$root"/root/vantar/build-windows/cmake/Testing/Temporary/LastTest.log; do
    [ -f "$log" ] || continue
    folder=${log#"$root/root/vantar/"}
    cp "$log" "$kept/${folder%%/*}-LastTest.log"
  done
  echo "fresh-root-check: what the failed tests left is in $kept:" >&2
  ls "$kept" >&2
}

if [ $status -eq 0 ]; then
  rm -rf --one-file-system "$root"
else
  keep_failed_tests
  echo "fresh-root-check: the root is kept for a look: $repo/scripts/debian-root.sh run $root bash" >&2
fi
exit $status
