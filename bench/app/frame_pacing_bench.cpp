// The frame pacing on the real clock: every waitFrameSlot returns 20 ms after
// the one before it. Reports the mean and the worst distance from 20 ms
// between consecutive returns, measured on a clock finer than the game's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/app_state.h"
#include "app/main_loop.h"

namespace {

void frameSlots(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    waitFrameSlot();  // the first frame does not wait: start from a slot edge
    Clock::time_point previous = Clock::now();
    double worstMilliseconds = 0;
    double totalMilliseconds = 0;
    long frames = 0;
    for (auto _ : state) {
        waitFrameSlot();
        Clock::time_point now = Clock::now();
        double milliseconds = std::chrono::duration<double, std::milli>(now - previous).count();
        previous = now;
        worstMilliseconds = std::max(worstMilliseconds, std::fabs(milliseconds - 20.0));
        totalMilliseconds += milliseconds;
        ++frames;
    }
    state.counters["mean_period_ms"] = totalMilliseconds / static_cast<double>(frames);
    state.counters["worst_offset_ms"] = worstMilliseconds;
}

}  // namespace

BENCHMARK(frameSlots)->Iterations(250)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
