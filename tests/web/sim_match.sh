#!/usr/bin/env bash
# The browser build's vantar-sim (WebAssembly, under node) against the
# native one: the same random input, the same seed, byte for byte the same
# output, for a million frames of each of several seeds.
# Usage: sim_match.sh NATIVE_SIM WEB_SIM_JS SOAK_CHECK [SEEDS [FRAMES]]
set -uo pipefail
native=$1 web=$2 checker=$3 seeds=${4:-3} frames=${5:-1000000}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
for seed in $(seq 1 "$seeds"); do
  "$checker" input "$seed" "$frames" >"$tmp/input" || { echo "FAIL seed $seed: no input"; exit 1; }
  # Both at once.
  "$native" --seed "$seed" --input "$tmp/input" >"$tmp/native" &
  native_pid=$!
  node "$web" --seed "$seed" --input "$tmp/input" >"$tmp/web"
  web_status=$?
  wait "$native_pid"
  native_status=$?
  lines=$(wc -l <"$tmp/native")
  if [ "$native_status" -ne 0 ] || [ "$web_status" -ne 0 ]; then
    echo "FAIL seed $seed: exit statuses native $native_status, web $web_status"
    failures=$((failures + 1))
  elif [ "$lines" -lt "$frames" ]; then
    echo "FAIL seed $seed: only $lines lines of output"
    failures=$((failures + 1))
  elif ! cmp -s "$tmp/native" "$tmp/web"; then
    echo "FAIL seed $seed: outputs differ; first differing lines:"
    diff "$tmp/native" "$tmp/web" | head -4
    failures=$((failures + 1))
  else
    echo "seed $seed: $lines identical lines"
  fi
done
exit "$failures"
