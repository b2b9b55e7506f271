#!/usr/bin/env bash
# The performance report: builds what it needs, runs every measurement and
# prints one Markdown table, each figure with the machine's core count and
# the renderer's name. bench/RESULTS.md holds its output for one machine.
#
#   bench/report.sh [SECONDS_OF_PACING]     (default 60)
#   VANTAR_BUILD_DIR   the build to use (default build/)
# Needs Xvfb, xdotool, xwininfo and ImageMagick (as the end-to-end tests).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTAR_BUILD_DIR:-$repo/build}
seconds=${1:-60}
cores=$(nproc)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" -j "$cores" --target vantar vantar-sim sim_bench frame_costs frame_trace sound_latency \
  soak_check tonebox >/dev/null

json() {  # FILE BENCHMARK FIELD: a field of one benchmark in Google Benchmark's JSON
  python3 - "$@" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
if sys.argv[2] == "context":
    print(data["context"].get(sys.argv[3], "unknown"))
else:
    for b in data["benchmarks"]:
        if b["name"].split("/")[0] == sys.argv[2]:
            print("%.6g" % b[sys.argv[3]])
            break
EOF
}

echo "measuring: simulation" >&2
"$build/sim_bench" --benchmark_filter=playFrame --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$tmp/sim.json" 2>/dev/null
play_ns=$(python3 - "$tmp/sim.json" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == "playFrame_median":
        print("%.1f" % b["real_time"])
EOF
)
"$build/soak_check" input 1 1000000 >"$tmp/sim.in"
start=$(date +%s%N)
"$build/vantar-sim" --seed 1 <"$tmp/sim.in" >/dev/null
end=$(date +%s%N)
sim_fps=$(python3 -c "print('%.0f' % (1000000 / (($end - $start) / 1e9)))")

echo "measuring: rendering" >&2
for threads in 2 "$cores"; do
  LP_NUM_THREADS=$threads "$build/frame_costs" --benchmark_format=json >"$tmp/frames$threads.json" 2>/dev/null
done
renderer=$(json "$tmp/frames2.json" context renderer)

echo "measuring: start-up, pacing and memory (${seconds} s of play)" >&2
load=$(cut -d' ' -f1 /proc/loadavg)
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --seconds "$seconds" >"$tmp/pacing"
figure() { awk -v name="$1" '$1 == name { print $2 }' "$tmp/pacing"; }

echo "measuring: sound" >&2
(cd "$tmp" && "$build/sound_latency" 100 >"$tmp/sound" 2>/dev/null)
sound_median=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$tmp/sound")
sound_max=$(sed -n 's/.*max \([0-9.]*\) ms.*/\1/p' "$tmp/sound")

echo "# VANTAR performance report"
echo
echo "Machine: $cores cores ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)); renderer: $renderer."
echo "Build: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt"); $(date -u +%Y-%m-%d)."
echo
echo "| What | Figure | Target |"
echo "|---|---|---|"
echo "| simulation: one Play frame (advancePhase, two steps), median of 5 | ${play_ns} ns | - |"
echo "| vantar-sim, a million frames of random input, output to /dev/null | ${sim_fps} frames/s | - |"
for threads in 2 "$cores"; do
  for phase in Title Start Play Goal MatchOver; do
    file="$tmp/frames$threads.json"
    median=$(json "$file" "BM_Frame$phase" median_ms)
    p99=$(json "$file" "BM_Frame$phase" p99_ms)
    share=$(json "$file" "BM_Frame$phase" median_slot_pct)
    share99=$(json "$file" "BM_Frame$phase" p99_slot_pct)
    printf '| whole frame, %s, %s render threads: median / p99 (share of 20 ms) | %.2f / %.2f ms (%.0f%% / %.0f%%) | 2 ms on 2 threads |\n' \
      "$phase" "$threads" "$median" "$p99" "$share" "$share99"
  done
done
printf '| start-up, process start to first presented frame, prompt excluded (median of 5; min, max) | %s ms (%s, %s) | 150 ms |\n' \
  "$(figure startup_ms_median)" "$(figure startup_ms_min)" "$(figure startup_ms_max)"
printf '| of which before the prompt / after it | %s / %s ms | - |\n' \
  "$(figure startup_before_prompt_ms_median)" "$(figure startup_after_prompt_ms_median)"
for mark in slot present; do
  what="end of the 20 ms wait"
  [ "$mark" = present ] && what="presented frames"
  printf '| pacing, %s s of play under Xvfb, %s: intervals min / median / p99 / max | %s / %s / %s / %s ms | - |\n' \
    "$seconds" "$what" "$(figure ${mark}_interval_min_ms)" "$(figure ${mark}_interval_median_ms)" \
    "$(figure ${mark}_interval_p99_ms)" "$(figure ${mark}_interval_max_ms)"
  printf '| pacing, %s: share of %s intervals within 0.5 ms of 20 ms (load average %s) | %s%% | 99.9%% |\n' \
    "$what" "$(figure ${mark}_frames)" "$load" "$(figure ${mark}_within_half_ms_pct)"
done
printf '| memory: peak resident size of the game after the pacing run | %s MiB | - |\n' \
  "$(python3 -c "print('%.1f' % ($(figure peak_rss_kb) / 1024))")"
printf '| heap allocations per Play tick on the game thread, all / from our code | %s / %s | 0 from our code |\n' \
  "$(json "$tmp/frames2.json" BM_PlayTick allocs_per_frame)" "$(json "$tmp/frames2.json" BM_PlayTick own_allocs_per_frame)"
printf '| sound: DSplay to the first non-silent sample, disk driver, 100 trials: median / max | %s / %s ms | 25 ms |\n' \
  "$sound_median" "$sound_max"
