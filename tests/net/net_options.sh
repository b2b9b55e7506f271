#!/bin/sh
# The game's options for a match over the network, refused before anything
# starts: one line naming what is wrong, then the usage, status 2; and
# --help tells them.
game=$1
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_refusal() {  # name, expected stderr fragment, options...
  name=$1 fragment=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  if [ "$status" -ne 2 ]; then echo "FAIL $name: status $status, not 2"; failures=$((failures + 1)); return; fi
  if ! head -n 1 "$tmp/err" | grep -q -- "$fragment"; then
    echo "FAIL $name: the first line lacks '$fragment':"; cat "$tmp/err"; failures=$((failures + 1))
  fi
  if [ "$(wc -l <"$tmp/err")" -ne 2 ]; then echo "FAIL $name: not one line and the usage"; failures=$((failures + 1)); fi
}

expect_refusal "a code with a look-alike" "--join takes a room code: 6 to 8 of the letters and digits" --join K7PQ2MX
expect_refusal "a code too short" "--join takes a room code" --join K7PQ3
expect_refusal "no code" "--join needs a value" --join
expect_refusal "host and guest" "--host and --join: give one of them" --host --join K7PQ3MX
expect_refusal "a delay past the window" "--input-delay takes a whole number of ticks from 0 to 30" --host --input-delay 31
expect_refusal "a relay without a match" "--relay is for --host or --join" --relay nats://127.0.0.1:4222
expect_refusal "a replay in a networked match" "--replay watches a match already played" --host --replay x.journal

"$game" --help >"$tmp/help"
for option in --host "--join CODE" "--relay nats://HOST:PORT" "--input-delay TICKS"; do
  if ! grep -q -- "$option" "$tmp/help"; then echo "FAIL --help does not tell $option"; failures=$((failures + 1)); fi
done

[ "$failures" -eq 0 ] && echo "ok"
exit "$failures"
