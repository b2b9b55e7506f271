// The cost of the match logic: one Play frame's simulation, and the whole
// vantar-sim frame (input, logic, printed state).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "game/disk.h"
#include "game/game_state.h"
#include "game/opponent.h"
#include "game/racket.h"
#include "sound/sound_effects.h"
#include "tools/sim_runner.h"

namespace {

// A rally in progress: the disk sliding toward the computer, both rackets
// moving.
void setUpRally()
{
    startSimulation(5);
    soundLibrary = SoundLibrary{};
    gameState.phase = Play;
    gameState.disk = {0.3f, 0.5f, 0.05f, -0.2f};
    gameState.rackets[0] = {0.1f, 1.2f, 0.02f, -0.05f};
}

void playFrame(benchmark::State& state)
{
    setUpRally();
    long frames = 0;
    for (auto _ : state) {
        steerComputer();
        for (int step = 0; step < 2; ++step) {
            stepRacket(0);
            stepRacket(1);
            stepDisk();
        }
        benchmark::DoNotOptimize(gameState);
        // Keep the rally going rather than measuring a disk at rest.
        if (++frames % 200 == 0) setUpRally();
    }
}
BENCHMARK(playFrame);

void simFrameWithOutput(benchmark::State& state)
{
    std::FILE* sink = std::fopen("/dev/null", "w");
    startSimulation(5);
    long frame = 0;
    for (auto _ : state) {
        // A player who presses to start and sweeps the mouse to and fro.
        const int x = 400 + static_cast<int>((frame * 7) % 41) - 20;
        const int y = 300 + static_cast<int>((frame * 3) % 21) - 10;
        simulateFrame(x, y, frame % 300 == 0 ? 1 : 0);
        printSimState(sink, frame);
        ++frame;
    }
    std::fclose(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(simFrameWithOutput);

}  // namespace

BENCHMARK_MAIN();
