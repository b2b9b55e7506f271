#!/bin/sh
# vantar-sim's errors: a bad option or a malformed input line gives one line
# on standard error naming the line, exit status 2, and nothing printed for
# that frame.
sim=$1
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_error() {  # name, expected stderr fragment, input, options...
  name=$1 fragment=$2 input=$3
  shift 3
  printf '%b' "$input" | "$sim" --seed 1 "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  if [ "$status" -ne 2 ]; then echo "FAIL $name: status $status, not 2"; failures=$((failures + 1)); return; fi
  if ! grep -q -- "$fragment" "$tmp/err"; then echo "FAIL $name: stderr lacks '$fragment':"; cat "$tmp/err"; failures=$((failures + 1)); fi
  if [ "$(wc -l <"$tmp/err")" -ne 1 ]; then echo "FAIL $name: not one line on stderr"; failures=$((failures + 1)); fi
}

expect_frames() {  # name, expected count of state lines, input, options...
  name=$1 count=$2 input=$3
  shift 3
  printf '%b' "$input" | "$sim" --seed 1 "$@" >"$tmp/out" 2>"$tmp/err"
  status=$?
  lines=$(grep -vc '^sound' "$tmp/out")
  if [ "$status" -ne 0 ] || [ "$lines" -ne "$count" ]; then
    echo "FAIL $name: status $status, $lines frames, expected 0 and $count"; failures=$((failures + 1))
  fi
}

expect_error "unknown option" "unknown option" "" --fast
expect_error "missing value" "needs a value" "" --frames
expect_error "negative frames" "--frames" "" --frames -3
expect_error "seed not a number" "--seed" "" --seed x1
expect_error "missing input file" "cannot read" "" --input "$tmp/none"
expect_error "two numbers" "line 2" "400 300 0\n400 300\n"
expect_error "four numbers" "line 1" "400 300 0 0\n"
expect_error "not a number" "line 3" "400 300 0\n400 300 0\n4OO 300 0\n"
expect_error "number too large" "line 1" "99999999999 300 0\n"
expect_error "binary data" "line 1" "400 \0300 0\n"
expect_error "overlong line" "line 1" "$(head -c 5000 /dev/zero | tr '\0' ' ')1 2 3\n"
# An input that never ends, nor ever sends a newline: refused at once.
timeout 10 "$sim" </dev/zero >/dev/null 2>"$tmp/err"
status=$?
if [ "$status" -ne 2 ] || [ "$(cat "$tmp/err")" != "vantar-sim: line 1: longer than 4096 characters" ]; then
  echo "FAIL endless input: status $status, $(cat "$tmp/err")"; failures=$((failures + 1))
fi

# A match journal: its first line gives the seed, which an explicit --seed
# (1 here) must not contradict; its line numbers count that first line.
expect_error "journal seed against --seed" "--seed 1 disagrees with the journal's seed 7" "vantar-journal 1 seed 7\n400 300 0\n"
expect_error "bad journal header" "line 1: the seed" "vantar-journal 1 seed 1x\n400 300 0\n"
expect_error "journal of another version" "line 1: journal version 3" "vantar-journal 3 seed 1\n"
expect_error "bad journal line" "line 3" "vantar-journal 1 seed 1\n400 300 0\n400 300\n"
expect_frames "journal with the seed of --seed" 2 "vantar-journal 1 seed 1\n400 300 1\n400 300 0\n"
expect_frames "header only" 0 "vantar-journal 1 seed 1\n"

# The frames before a bad line are printed, the bad one is not.
printf '400 300 0\n400 300 0\nbad\n' | "$sim" --seed 1 >"$tmp/out" 2>/dev/null
[ "$(wc -l <"$tmp/out")" -eq 2 ] || { echo "FAIL frames before a bad line"; failures=$((failures + 1)); }

expect_frames "input ends the run" 3 "400 300 0\n\n1 2 0\n"
expect_frames "--frames runs on past the input" 5 "400 300 0\n" --frames 5
expect_frames "--frames stops early" 2 "400 300 0\n400 300 0\n400 300 0\n" --frames 2
expect_frames "escape stops after its frame" 2 "400 300 0\n400 300 32\n400 300 0\n"
expect_frames "escape on the first frame stops at once" 1 "400 300 32\n400 300 32\n" --frames 9
expect_frames "spaces, tabs and CR are fine" 2 " 400\t300  0 \r\n-5 +7 0\n"

[ "$failures" -eq 0 ] && echo "vantar-sim errors: all cases passed"
exit "$failures"
