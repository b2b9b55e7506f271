#!/usr/bin/env bash
# Ten runs of vantar-sim, each a million frames of random input, all at once;
# soak_check reads each run's output as it comes and checks the match after
# every frame. Usage: soak.sh VANTAR_SIM SOAK_CHECK [RUNS [FRAMES]]
set -uo pipefail
sim=$1 checker=$2 runs=${3:-10} frames=${4:-1000000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

pids=()
for run in $(seq 1 "$runs"); do
  (
    "$checker" input "$run" "$frames" | "$sim" --seed "$run" | "$checker" check "$frames"
    statuses=("${PIPESTATUS[@]}")
    [ "${statuses[*]}" = "0 0 0" ] || { echo "statuses (input, sim, check): ${statuses[*]}"; exit 1; }
  ) >"$tmp/$run.out" 2>&1 &
  pids+=($!)
done

failures=0
for index in "${!pids[@]}"; do
  run=$((index + 1))
  if wait "${pids[$index]}"; then
    echo "run $run (seed $run): $(cat "$tmp/$run.out")"
  else
    echo "FAIL run $run (seed $run):"; cat "$tmp/$run.out"
    failures=$((failures + 1))
  fi
done
exit "$failures"
