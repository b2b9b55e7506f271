// The cost of rollback: going back the whole window and running it again
// (the worst a late input can cost one frame), and, over a simulated link,
// how often each side goes back and waits at 0, 50 and 150 ms each way
// (10 ms of jitter on the two slower links).
#include <benchmark/benchmark.h>

#include <deque>

#include "net/rollback.h"
#include "tests/lcg.h"
#include "tests/net/match_streams.h"

namespace {

constexpr long FrameMs = 20;

// A side with a full window of guessed ticks in a rally: after 400 ticks of
// play the other side's inputs stop coming, and the side runs on guessing
// until the window is full.
Rollback prepared;
Rollback working;

void prepareFullWindow(const MatchStreams& streams)
{
    soundLibrary = SoundLibrary{};
    startStreamMatch(7);
    startRollback(prepared, 0, 2, streamTick);
    // Some confirmed play first, so that the window holds a rally.
    for (long t = 0; t < 2; ++t) addRemoteInput(prepared, t, RollbackStartReading);
    while (prepared.localNext < 400) {
        addRemoteInput(prepared, prepared.localNext, streams.inputs[1][prepared.localNext]);
        addLocalReading(prepared, streams.inputs[0][prepared.localNext]);
    }
    while (rollbackHasRoom(prepared)) addLocalReading(prepared, streams.inputs[0][prepared.localNext]);
}

void rollbackWholeWindow(benchmark::State& state)
{
    const int delays[2] = {2, 2};
    const MatchStreams streams = makeStreams(7, 1000, 100, delays);
    prepareFullWindow(streams);
    long reran = 0;
    for (auto _ : state) {
        // The copy of the side (45 kB) is measured too: the figure is the
        // rollback's and a little more.
        working = prepared;
        // The other side's real input for the oldest guessed tick differs
        // from the guess: every tick of the window runs again.
        const long oldest = working.remoteFrontier;
        addRemoteInput(working, oldest, JournalTick{470, 240, 0});
        advanceRollback(working);
        reran += working.ticksRerun - prepared.ticksRerun;
        benchmark::DoNotOptimize(working.now);
    }
    state.counters["ticks_rerun"] =
        benchmark::Counter(static_cast<double>(reran) / static_cast<double>(state.iterations()));
}
BENCHMARK(rollbackWholeWindow)->Unit(benchmark::kMicrosecond);

struct InFlight {
    long dueMs;
    long tick;
    JournalTick input;
};

// Two sides over a link of `latencyMs` each way, for a minute of play
// (3000 frames of 20 ms); the counters are per second of play and side.
void overLink(benchmark::State& state)
{
    const long latencyMs = state.range(0);
    const long jitterMs = latencyMs > 0 ? 10 : 0;
    const long frames = 3000;
    const int delays[2] = {2, 2};
    const MatchStreams streams = makeStreams(11, frames + 100, 20, delays);
    double rollbacks = 0;
    double waits = 0;
    double rerun = 0;
    for (auto _ : state) {
        static Rollback sides[2];
        std::deque<InFlight> links[2];
        Lcg random{5};
        for (int s = 0; s < 2; ++s) {
            startStreamMatch(11);
            sides[s].confirm = nullptr;
            sides[s].playSounds = false;
            startRollback(sides[s], s, 2, streamTick);
            for (long t = 0; t < sides[s].localNext; ++t)
                links[1 - s].push_back(InFlight{latencyMs, t, RollbackStartReading});
        }
        for (long frame = 0; frame < frames; ++frame) {
            const long nowMs = frame * FrameMs;
            for (int s = 0; s < 2; ++s) {
                for (auto i = links[s].begin(); i != links[s].end();) {
                    if (i->dueMs <= nowMs) {
                        addRemoteInput(sides[s], i->tick, i->input);
                        i = links[s].erase(i);
                    } else {
                        ++i;
                    }
                }
                Rollback& r = sides[s];
                const JournalTick reading = streams.inputs[s][r.localNext];
                if (addLocalReading(r, reading)) {
                    const long jitter =
                        jitterMs > 0 ? random.between(static_cast<int>(-jitterMs), static_cast<int>(jitterMs)) : 0;
                    links[1 - s].push_back(InFlight{nowMs + latencyMs + jitter, r.localNext - 1, reading});
                }
            }
        }
        const double seconds = static_cast<double>(frames * FrameMs) / 1000.0;
        rollbacks = static_cast<double>(sides[0].rollbacks + sides[1].rollbacks) / 2.0 / seconds;
        waits = static_cast<double>(sides[0].waits + sides[1].waits) / 2.0 / seconds;
        rerun = static_cast<double>(sides[0].ticksRerun + sides[1].ticksRerun) / 2.0 / seconds;
    }
    state.counters["rollbacks_per_s"] = rollbacks;
    state.counters["waits_per_s"] = waits;
    state.counters["ticks_rerun_per_s"] = rerun;
}
BENCHMARK(overLink)->Arg(0)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
