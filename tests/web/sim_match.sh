#!/usr/bin/env bash
# Another build's vantar-sim against the native one: the same random
# input, the same seed, byte for byte the same output, for a million frames
# of each of several seeds. The other is the browser's (vantar-sim.js,
# under node) or the Windows one (vantar-sim.exe, under wine through
# windows/wine_run.sh, which VANTAR_WINE_RUN names).
# Usage: sim_match.sh NATIVE_SIM OTHER_SIM SOAK_CHECK [SEEDS [FRAMES]]
set -uo pipefail
native=$1 other=$2 checker=$3 seeds=${4:-3} frames=${5:-1000000}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
case $other in
  *.js) runner=(node "$other") ;;
  *.exe) runner=("${VANTAR_WINE_RUN:?windows/wine_run.sh}" "$other") ;;
  *) echo "sim_match: $other is neither .js nor .exe" >&2; exit 2 ;;
esac
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
for seed in $(seq 1 "$seeds"); do
  "$checker" input "$seed" "$frames" >"$tmp/input" || { echo "FAIL seed $seed: no input"; exit 1; }
  # Both at once.
  "$native" --seed "$seed" --input "$tmp/input" >"$tmp/native" &
  native_pid=$!
  "${runner[@]}" --seed "$seed" --input "$tmp/input" >"$tmp/other"
  other_status=$?
  wait "$native_pid"
  native_status=$?
  lines=$(wc -l <"$tmp/native")
  if [ "$native_status" -ne 0 ] || [ "$other_status" -ne 0 ]; then
    echo "FAIL seed $seed: exit statuses native $native_status, other $other_status"
    failures=$((failures + 1))
  elif [ "$lines" -lt "$frames" ]; then
    echo "FAIL seed $seed: only $lines lines of output"
    failures=$((failures + 1))
  elif ! cmp -s "$tmp/native" "$tmp/other"; then
    echo "FAIL seed $seed: outputs differ; first differing lines:"
    diff "$tmp/native" "$tmp/other" | head -4
    failures=$((failures + 1))
  else
    echo "seed $seed: $lines identical lines"
  fi
done
exit "$failures"
