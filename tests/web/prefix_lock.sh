#!/usr/bin/env bash
# Two builds of one cached library prefix at once (two clones' test runs,
# a developer's beside CI's): the second waits for the first's lock and then
# reuses what it built; neither empties the other's folder.
# Usage: prefix_lock.sh DEBIAN_SOURCES_SH
set -uo pipefail
sources=$1
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT

# Polls a condition for up to 30 s; fails naming what never came.
wait_until() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.05
  done
  echo "FAIL: $what never came"
  exit 1
}

# A stand-in for web_prefix.sh or windows_prefix.sh: its "build" writes its
# name into the prefix and finishes once told to (the file go).
builder() {
  bash -c '
    set -euo pipefail
    . "$1"
    ensure_deb_src() { :; }
    open_prefix test key "$2/prefix"
    echo "$3" >"$prefix/built-by"
    while [ ! -e "$2/go" ]; do sleep 0.05; done
    close_prefix test' _ "$sources" "$tmp" "$1" >"$tmp/$1.out" 2>"$tmp/$1.err"
}

builder first &
first=$!
wait_until "the first build" test -s "$tmp/prefix/built-by"
builder second &
second=$!
wait_until "the second run waiting for the first's build" grep -q "waiting for another build" "$tmp/second.err"
touch "$tmp/go"
wait "$first" || { echo "FAIL: the first build failed:"; cat "$tmp/first.err"; exit 1; }
wait "$second" || { echo "FAIL: the second run failed:"; cat "$tmp/second.err"; exit 1; }
if ! grep -q "reusing" "$tmp/second.err" || [ "$(cat "$tmp/second.out")" != "$tmp/prefix" ] ||
   [ "$(cat "$tmp/prefix/built-by")" != first ] || [ ! -f "$tmp/prefix/.complete" ]; then
  echo "FAIL: the second run did not reuse the first's prefix:"
  cat "$tmp/second.err" "$tmp/prefix/built-by"
  exit 1
fi
echo "ok: the second run waited and reused the prefix"
