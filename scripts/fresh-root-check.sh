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
# Its root and logs are in $XDG_CACHE_HOME/vantar/fresh-root-check (default
# ~/.cache/...); the root is removed after a passing run, kept after a
# failing one for a look inside (scripts/debian-root.sh run ROOT bash).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=${XDG_CACHE_HOME:-$HOME/.cache}/vantar/fresh-root-check
root=$work/root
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

rm -rf --one-file-system "$root"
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
  "$repo/scripts/debian-root.sh" run "$root" bash -c "cd /root/vantar && ./scripts/$command.sh" >"$log" 2>&1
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

if [ $status -eq 0 ]; then
  rm -rf --one-file-system "$root"
else
  echo "fresh-root-check: the root is kept for a look: $repo/scripts/debian-root.sh run $root bash" >&2
fi
exit $status
