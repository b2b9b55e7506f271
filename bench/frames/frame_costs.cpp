// frame_costs: what one whole frame costs the game's thread, phase by phase,
// on the OpenGL backend over Mesa's software renderer (SDL's offscreen
// driver), with the game's own meshes, textures and fonts.
//
// Each phase's benchmark times every frame alone, renderFrame up to the end
// of drawing (the software renderer works behind the caller, so the frame
// waits for it), and reports the median and the 99th percentile, and both as
// a share of the 20 ms frame slot. PlayTick runs whole Play ticks, the match
// moving (keyboard, advancePhase, cursor, renderFrame), and counts the heap
// allocations made on the game's thread per tick: all of them, and those our
// own code asks for (the rest are the GL driver's).
//
//   LP_NUM_THREADS=2 frame_costs     (run from the repository root)
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_state.h"
#include "app/input.h"
#include "bench/frames/allocation_counter.h"
#include "game/game_state.h"
#include "platform/window_system.h"
#include "render/gl_readback.h"
#include "render/graphics_resources.h"
#include "render/scene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double FrameSlotMs = 20.0;
constexpr int FramesPerRun = 1000;

std::intptr_t windowProcedure(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

// The game's start-up, less the prompt and the sound.
bool startGraphics()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (access("data", F_OK) != 0 && chdir(VANTAR_SOURCE_DIR) != 0) return false;
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = windowProcedure;
    windowClass.className = "frame_costs";
    if (!registerWindowClass(windowClass)) return false;
    gameWindow = createWindow("frame_costs", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 800, 600,
                              nullptr, false);
    if (gameWindow == NoWindow || !initGraphics()) return false;
    loadMesh("./data/field.x", MeshField);
    loadMesh("./data/racket.x", MeshRacket);
    loadMesh("./data/disk.x", MeshDisk);
    createGameFont(FontSmall, 20);
    createGameFont(FontLarge, 60);
    return true;
}

// A rally in the middle of a match, as the frame loop draws it.
void setUpPlay()
{
    startMatch();
    gameState.phase = Play;
    gameState.playerScore = 3;
    gameState.computerScore = 2;
    gameState.disk = Disk{0.35f, -0.4f, 0.02f, -0.03f};
    gameState.rackets[PlayerRacket] = Racket{-0.2f, 1.6f, 0.0f, 0.0f};
    gameState.rackets[ComputerRacket] = Racket{0.3f, -1.5f, 0.0f, 0.0f};
    speedMeter.framesPerSecond = 50;
}

void setUpTitle() { enterTitle(); }
void setUpStart()
{
    startMatch();
    gameState.phaseTimer = 25;
}
void setUpGoal()
{
    setUpPlay();
    gameState.phase = Goal;
    gameState.phaseTimer = 25;
}
void setUpMatchOver()
{
    setUpPlay();
    gameState.playerScore = 7;
    gameState.phase = MatchOver;
    gameState.phaseTimer = 50;
}

void reportTimes(benchmark::State& state, std::vector<double>& times)
{
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["median_slot_pct"] = 100.0 * median / FrameSlotMs;
    state.counters["p99_slot_pct"] = 100.0 * p99 / FrameSlotMs;
}

// The same picture, frame after frame: renderFrame and the drawing it asks.
void phaseFrame(benchmark::State& state, void (*setUp)())
{
    setUp();
    renderFrame();
    finishDrawing(graphics.device);
    std::vector<double> times;
    times.reserve(FramesPerRun);
    for (auto _ : state) {
        const auto start = Clock::now();
        renderFrame();
        finishDrawing(graphics.device);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    reportTimes(state, times);
}

// Whole Play ticks with the match moving; a goal's banner is skipped by
// setting up the rally again, outside the timing and the count.
void playTick(benchmark::State& state)
{
    setUpPlay();
    for (int i = 0; i < 50; ++i) {  // the first frames settle the driver's caches
        sampleKeyboard();
        advancePhase();
        recentreCursor();
        renderFrame();
    }
    finishDrawing(graphics.device);
    std::vector<double> times;
    times.reserve(FramesPerRun);
    AllocationCount allocations{};
    for (auto _ : state) {
        if (gameState.phase != Play) setUpPlay();
        const AllocationCount before = allocationsOnThisThread();
        const auto start = Clock::now();
        sampleKeyboard();
        advancePhase();
        recentreCursor();
        renderFrame();
        finishDrawing(graphics.device);
        const auto end = Clock::now();
        const AllocationCount after = allocationsOnThisThread();
        allocations.all += after.all - before.all;
        allocations.fromOurs += after.fromOurs - before.fromOurs;
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    reportTimes(state, times);
    const double ticks = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.all) / ticks;
    state.counters["own_allocs_per_frame"] = static_cast<double>(allocations.fromOurs) / ticks;
}

void BM_FrameTitle(benchmark::State& state) { phaseFrame(state, setUpTitle); }
void BM_FrameStart(benchmark::State& state) { phaseFrame(state, setUpStart); }
void BM_FramePlay(benchmark::State& state) { phaseFrame(state, setUpPlay); }
void BM_FrameGoal(benchmark::State& state) { phaseFrame(state, setUpGoal); }
void BM_FrameMatchOver(benchmark::State& state) { phaseFrame(state, setUpMatchOver); }
BENCHMARK(BM_FrameTitle)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameStart)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FramePlay)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameGoal)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameMatchOver)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(playTick)->Name("BM_PlayTick")->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argumentCount, char** arguments)
{
    benchmark::Initialize(&argumentCount, arguments);
    if (!startGraphics()) {
        std::fprintf(stderr, "frame_costs: no window or no graphics device\n");
        releaseGraphics();
        return 1;
    }
    // The device's context is current on this thread.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    benchmark::AddCustomContext("renderer", renderer ? renderer : "unknown");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFont(FontSmall);
    releaseFont(FontLarge);
    releaseMeshes();
    releaseGraphics();
    return 0;
}
