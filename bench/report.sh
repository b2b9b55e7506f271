#!/usr/bin/env bash
# The performance report: builds what it needs, runs every measurement and
# prints one Markdown table, each figure with the machine's core count and
# the renderer's name. bench/RESULTS.md holds its output for one machine.
#
#   bench/report.sh [SECONDS_OF_PACING]     (default 60)
#   VANTAR_BUILD_DIR   the build to use (default build/)
#   VANTAR_BENCH_GAME_CPUS    the two processors of the two-processor runs (default 0,1)
#   VANTAR_BENCH_SERVER_CPUS  where their X server and its helpers run (default 2)
# Needs Xvfb, xdotool, xwininfo, ImageMagick and matchbox-window-manager (as
# the end-to-end tests).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTAR_BUILD_DIR:-$repo/build}
seconds=${1:-60}
cores=$(nproc)
game_cpus=${VANTAR_BENCH_GAME_CPUS:-0,1}
server_cpus=${VANTAR_BENCH_SERVER_CPUS:-2}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cmake -S "$repo" -B "$build" >/dev/null
cmake --build "$build" -j "$cores" --target vantar vantar-sim sim_bench rollback_bench frame_costs frame_trace sound_latency \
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
echo "measuring: rollback" >&2
"$build/rollback_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$tmp/rollback.json" 2>/dev/null
rollback() {  # BENCHMARK FIELD: the median repetition's field
  python3 - "$tmp/rollback.json" "$1" "$2" <<'EOF'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2] + "_median":
        print("%.3g" % b[sys.argv[3]])
EOF
}
"$build/soak_check" input 1 1000000 >"$tmp/sim.in"
start=$(date +%s%N)
"$build/vantar-sim" --seed 1 <"$tmp/sim.in" >/dev/null
end=$(date +%s%N)
sim_fps=$(python3 -c "print('%.0f' % (1000000 / (($end - $start) / 1e9)))")

echo "measuring: rendering" >&2
# Two render threads on two processors; all of them on the whole machine.
LP_NUM_THREADS=2 taskset -c "$game_cpus" "$build/frame_costs" --benchmark_format=json >"$tmp/frames2.json" 2>/dev/null
LP_NUM_THREADS=$cores "$build/frame_costs" --benchmark_filter='BM_Frame|BM_Empty' --benchmark_format=json \
  >"$tmp/frames$cores.json" 2>/dev/null
renderer=$(json "$tmp/frames2.json" context renderer)
# The full-screen device (16-bit picture scaled into a window of the
# screen's size) on the same two processors: what the scaled copy alone
# costs, and the Play frame beside one whose copy the renderer scales.
for screen in 1920x1080 2560x1440; do
  FRAME_COSTS_WINDOW=$screen FRAME_COSTS_PREVIOUS=scale LP_NUM_THREADS=2 taskset -c "$game_cpus" \
    "$build/frame_costs" --benchmark_filter='BM_EmptyFrame|BM_FramePlay|BM_VersusPlay' --benchmark_format=json \
    >"$tmp/frames$screen.json" 2>/dev/null
done

echo "measuring: start-up, pacing and memory (${seconds} s of play)" >&2
load=$(cut -d' ' -f1 /proc/loadavg)
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --seconds "$seconds" \
  --startups 10 >"$tmp/pacing"
figure() { awk -v name="$1" '$1 == name { print $2 }' "${2:-$tmp/pacing}"; }
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --startup-only --startups 10 \
  --game-cpus "$game_cpus" --server-cpus "$server_cpus" >"$tmp/startup2"
for screen in 1920x1080 2560x1440; do
  echo "measuring: full screen at $screen on processors $game_cpus" >&2
  python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --fullscreen "$screen" \
    --seconds 20 --game-cpus "$game_cpus" --server-cpus "$server_cpus" >"$tmp/full$screen"
done

echo "measuring: window against full screen, in turn, on processors $game_cpus" >&2
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" \
  --window-versus-full 1920x1080,2560x1440 --rounds 4 --seconds 8 --game-cpus "$game_cpus" --server-cpus "$server_cpus" \
  >"$tmp/versus"
echo "measuring: first starts beside later ones, in turn, on processors $game_cpus" >&2
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --cold-versus-warm --startups 8 \
  --answer-after 1.0 --game-cpus "$game_cpus" --server-cpus "$server_cpus" >"$tmp/coldwarm"
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --cold-versus-warm --startups 8 \
  --answer-after 1.0 --fullscreen 1920x1080 --game-cpus "$game_cpus" --server-cpus "$server_cpus" >"$tmp/coldwarmfull"

echo "measuring: the frame wait, sleeping and spinning, in turn, on processors $game_cpus" >&2
python3 "$repo/bench/pacing/pacing.py" "$build/vantar" "$build/libframe_trace.so" --sleep-versus-spin --rounds 4 \
  --seconds 20 --game-cpus "$game_cpus" --server-cpus "$server_cpus" >"$tmp/waits"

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
echo "| rollback: back over the whole window and again to the present, one core, median of 5 | $(rollback rollbackWholeWindow real_time) us ($(rollback rollbackWholeWindow ticks_rerun) ticks) | 1 ms |"
for ms in 0 50 150; do
  jitter=""; [ "$ms" -gt 0 ] && jitter=", 10 ms jitter"
  echo "| rollback over a link of $ms ms each way$jitter: goings back / ticks run again / waits, per second and side | $(rollback "overLink/$ms/iterations:1" rollbacks_per_s) / $(rollback "overLink/$ms/iterations:1" ticks_rerun_per_s) / $(rollback "overLink/$ms/iterations:1" waits_per_s) | - |"
done
for threads in 2 "$cores"; do
  for phase in Title Start Play Goal MatchOver; do
    file="$tmp/frames$threads.json"
    median=$(json "$file" "BM_Frame$phase" median_ms)
    p99=$(json "$file" "BM_Frame$phase" p99_ms)
    share=$(json "$file" "BM_Frame$phase" median_slot_pct)
    share99=$(json "$file" "BM_Frame$phase" p99_slot_pct)
    where="$threads render threads"
    [ "$threads" = 2 ] && where="2 render threads on 2 processors"
    printf '| whole frame, %s, %s: median / p99 (share of 20 ms) | %.2f / %.2f ms (%.0f%% / %.0f%%) | 2 ms on 2 threads |\n' \
      "$phase" "$where" "$median" "$p99" "$share" "$share99"
  done
done
printf '| empty frame (clear and present only), 2 render threads on 2 processors: median / p99 | %.2f / %.2f ms | - |\n' \
  "$(json "$tmp/frames2.json" BM_EmptyFrame median_ms)" "$(json "$tmp/frames2.json" BM_EmptyFrame p99_ms)"
for phase in Empty Title Play; do
  file="$tmp/frames2.json"
  printf '| %s frame today beside the previous renderer, frames alternating, 2 render threads: median (median of the ratios) | %.2f ms against %.2f ms (%.2f) | half |\n' \
    "$phase" "$(json "$file" "BM_Versus$phase" median_ms)" "$(json "$file" "BM_Versus$phase" previous_median_ms)" \
    "$(json "$file" "BM_Versus$phase" ratio_median)"
done
for screen in 1920x1080 2560x1440; do
  file="$tmp/frames$screen.json"
  printf '| full-screen device %s, 2 render threads on 2 processors, offscreen: empty frame (scaled copy and present) / Play frame, median | %.2f / %.2f ms | - |\n' \
    "${screen/x/ x }" "$(json "$file" BM_EmptyFrame median_ms)" "$(json "$file" BM_FramePlay median_ms)"
  printf '| of which, Play frames alternating with the renderer scaling the copy: median (median of the ratios) | %.2f ms against %.2f ms (%.2f) | - |\n' \
    "$(json "$file" BM_VersusPlay median_ms)" "$(json "$file" BM_VersusPlay previous_median_ms)" \
    "$(json "$file" BM_VersusPlay ratio_median)"
  file="$tmp/full$screen"
  printf '| full screen %s, 2 processors, presented frames a second: median of 1 s windows / lowest / mean | %s / %s / %s | 50 |\n' \
    "${screen/x/ x }" "$(figure fullscreen_fps_median "$file")" "$(figure fullscreen_fps_min "$file")" \
    "$(figure fullscreen_fps_mean "$file")"
  printf '| of which, per frame: drawing before the swap / the swap (median) | %s / %s ms | - |\n' \
    "$(figure fullscreen_drawing_ms_median "$file")" "$(figure fullscreen_swap_ms_median "$file")"
done
for screen in 1920x1080 2560x1440; do
  key=${screen/x/_}
  target=1.15
  [ "$screen" = 2560x1440 ] && target=1.25
  printf '| frame cost (drawing and present, frame trace), 2 processors, %s screen: window / full screen, median (p90); full over window (lowest, highest of 4 rounds) | %s (%s) / %s (%s) ms; %s (%s) | at most %s |\n' \
    "${screen/x/ x }" "$(figure window_${key}_frame_ms_median "$tmp/versus")" "$(figure window_${key}_frame_ms_p90 "$tmp/versus")" \
    "$(figure full_${key}_frame_ms_median "$tmp/versus")" "$(figure full_${key}_frame_ms_p90 "$tmp/versus")" \
    "$(figure ratio_${key} "$tmp/versus")" \
    "$(awk -v name="ratio_${key}_rounds" '$1 == name { print $2 ", " $3 }' "$tmp/versus")" "$target"
  printf '| of which drawing before the present / the present, window; full screen (median) | %s / %s ms; %s / %s ms | - |\n' \
    "$(figure window_${key}_drawing_ms_median "$tmp/versus")" "$(figure window_${key}_present_ms_median "$tmp/versus")" \
    "$(figure full_${key}_drawing_ms_median "$tmp/versus")" "$(figure full_${key}_present_ms_median "$tmp/versus")"
done
for where in window full; do
  file="$tmp/coldwarm"
  [ "$where" = full ] && file="$tmp/coldwarmfull"
  what="the window"
  [ "$where" = full ] && what="full screen 1920 x 1080"
  printf '| first start (empty shader cache) beside a later one, in turn, %s, 2 processors, prompt answered 1 s after the process start: median of 8 (min, max); ratio | %s ms (%s, %s) against %s ms (%s, %s); %s | at most 1.5 |\n' \
    "$what" "$(figure cold_start_ms_median "$file")" "$(figure cold_start_ms_min "$file")" \
    "$(figure cold_start_ms_max "$file")" "$(figure warm_start_ms_median "$file")" \
    "$(figure warm_start_ms_min "$file")" "$(figure warm_start_ms_max "$file")" \
    "$(figure cold_warm_ratio "$file")"
done
printf '| start-up, process start to first presented frame, prompt excluded (median of 10; min, max) | %s ms (%s, %s) | 150 ms |\n' \
  "$(figure startup_ms_median)" "$(figure startup_ms_min)" "$(figure startup_ms_max)"
printf '| of which before the prompt / after it; the prompt on the screen at | %s / %s ms; %s ms | - |\n' \
  "$(figure startup_before_prompt_ms_median)" "$(figure startup_after_prompt_ms_median)" \
  "$(figure startup_prompt_shown_ms_median)"
printf '| start-up on 2 processors (median of 10; min, max) | %s ms (%s, %s) | 250 ms |\n' \
  "$(figure startup_ms_median "$tmp/startup2")" "$(figure startup_ms_min "$tmp/startup2")" \
  "$(figure startup_ms_max "$tmp/startup2")"
printf '| start-up with an empty shader cache (the first start), all processors / 2 | %s / %s ms | - |\n' \
  "$(figure startup_cold_cache_ms)" "$(figure startup_cold_cache_ms "$tmp/startup2")"
for mark in slot present; do
  what="end of the 20 ms wait"
  [ "$mark" = present ] && what="presented frames"
  printf '| pacing, %s s of play under Xvfb, %s: intervals min / median / p99 / max | %s / %s / %s / %s ms | - |\n' \
    "$seconds" "$what" "$(figure ${mark}_interval_min_ms)" "$(figure ${mark}_interval_median_ms)" \
    "$(figure ${mark}_interval_p99_ms)" "$(figure ${mark}_interval_max_ms)"
  printf '| pacing, %s: share of %s intervals within 0.5 ms of 20 ms (load average %s) | %s%% | 99.9%% |\n' \
    "$what" "$(figure ${mark}_frames)" "$load" "$(figure ${mark}_within_half_ms_pct)"
done
for wait in sleep spin; do
  what="sleep, then a spin of the last 2 ms (today)"
  [ "$wait" = spin ] && what="a spin of the whole slot (VANTAR_FRAME_WAIT=spin)"
  printf '| frame wait, %s; 4 rounds of 20 s of play in the window in turn with the other wait, 2 processors: share of %s slot intervals within 0.5 ms of 20 ms (lowest, highest round); p99 / max | %s%% (%s); %s / %s ms | 99.9%% |\n' \
    "$what" "$(figure ${wait}_slot_frames "$tmp/waits")" "$(figure ${wait}_slot_within_half_ms_pct "$tmp/waits")" \
    "$(awk -v name="${wait}_slot_within_half_ms_pct_rounds" '$1 == name { print $2 ", " $3 }' "$tmp/waits")" \
    "$(figure ${wait}_slot_interval_p99_ms "$tmp/waits")" "$(figure ${wait}_slot_interval_max_ms "$tmp/waits")"
  printf '| of which, processor time in play against the time played (median of the rounds): main thread / whole game | %s%% / %s%% | - |\n' \
    "$(figure ${wait}_main_thread_cpu_pct "$tmp/waits")" "$(figure ${wait}_game_cpu_pct "$tmp/waits")"
done
printf '| frame wait: the main thread'"'"'s processor time in play, sleep over spin | %s | - |\n' \
  "$(figure main_thread_cpu_ratio "$tmp/waits")"
printf '| memory: peak resident size of the game after the pacing run | %s MiB | - |\n' \
  "$(python3 -c "print('%.1f' % ($(figure peak_rss_kb) / 1024))")"
printf '| heap allocations per Play tick on the game thread, all / from our code | %s / %s | 0 from our code |\n' \
  "$(json "$tmp/frames2.json" BM_PlayTick allocs_per_frame)" "$(json "$tmp/frames2.json" BM_PlayTick own_allocs_per_frame)"
printf '| sound: DSplay to the first non-silent sample, disk driver, 100 trials: median / max | %s / %s ms | 25 ms |\n' \
  "$sound_median" "$sound_max"
