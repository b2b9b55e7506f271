// frame_costs: what one whole frame costs the game's thread, phase by phase,
// on the OpenGL backend over Mesa's software renderer (SDL's offscreen
// driver), with the game's own meshes, textures and fonts.
//
// Each phase's benchmark times every frame alone, renderFrame up to the end
// of drawing (the software renderer works behind the caller, so the frame
// waits for it), and reports the median and the 99th percentile, and both as
// a share of the 20 ms frame slot. EmptyFrame is the floor under them: a
// clear and a present, nothing drawn. PlayTick runs whole Play ticks, the
// match moving (the game's runTick, then renderFrame), and counts the
// heap allocations made on the game's thread per tick: all of them, and
// those our own code asks for (the rest are the GL driver's).
//
// The Versus benchmarks draw each phase's frame alternately as today and
// with the parts of the previous frame named by FRAME_COSTS_PREVIOUS
// (default "all"; the words of VANTAR_GL_PREVIOUS), so that both see the same
// load, and report both medians and the median of the pairs' ratios.
// FRAME_COSTS_WINDOW=WIDTHxHEIGHT makes the window that size and the device
// as in full screen (the 800 x 600 picture in 16-bit colour, scaled into it).
// FRAME_COSTS_SCALE=2 draws as on a desktop at 200%: a window of 1600 x 1200
// pixels and the frame drawn straight into it at that size.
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
#include "app/tick.h"
#include "bench/frames/allocation_counter.h"
#include "game/game_state.h"
#include "platform/window_system.h"
#include "render/gl/gl_readback.h"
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
    int width = 800, height = 600;
    if (const char* size = std::getenv("FRAME_COSTS_WINDOW")) {
        std::sscanf(size, "%dx%d", &width, &height);
        fullScreen = 1;  // and so the 16-bit back buffer the game asks for there
    }
    const char* scaleText = std::getenv("FRAME_COSTS_SCALE");
    const float scale = scaleText ? std::strtof(scaleText, nullptr) : 0.0f;
    if (scale > 1.0f) {
        width = static_cast<int>(800 * scale);
        height = static_cast<int>(600 * scale);
    }
    gameWindow = createWindow("frame_costs", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, width, height,
                              nullptr, false);
    if (gameWindow == NoWindow || !initGraphics(gameWindow, fullScreen)) return false;
    // SDL's offscreen windows have no desktop scale of their own.
    if (scale > 1.0f) drawAtPixelScale(graphics.device, scale);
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

double percentile(std::vector<double> values, std::size_t perHundred)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * perHundred / 100)];
}

void reportTimes(benchmark::State& state, const std::vector<double>& times)
{
    if (times.empty()) return;
    const double median = percentile(times, 50);
    const double p99 = percentile(times, 99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["median_slot_pct"] = 100.0 * median / FrameSlotMs;
    state.counters["p99_slot_pct"] = 100.0 * p99 / FrameSlotMs;
}

// One frame drawn by `draw`, timed to the end of its drawing.
double timedFrame(void (*draw)())
{
    const auto start = Clock::now();
    draw();
    finishDrawing(graphics.device);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor of every frame: the target cleared and presented.
void emptyFrame()
{
    IDirect3DDevice8* device = graphics.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    const RECT destination{0, 0, 800, 600};
    device->Present(nullptr, &destination, gameWindow, nullptr);
}

// The game's frame, its speed line showing the meter.
void gameFrame() { renderFrame(speedMeter.framesPerSecond); }

// The same picture, frame after frame: renderFrame and the drawing it asks.
void phaseFrame(benchmark::State& state, void (*setUp)())
{
    setUp();
    timedFrame(gameFrame);
    std::vector<double> times;
    times.reserve(FramesPerRun);
    for (auto _ : state) times.push_back(timedFrame(gameFrame));
    reportTimes(state, times);
}

// The frame as today and as before, alternately.
void versusFrame(benchmark::State& state, void (*setUp)(), void (*draw)())
{
    const char* previous = std::getenv("FRAME_COSTS_PREVIOUS");
    if (previous == nullptr) previous = "all";
    setUp();
    useFramePath(graphics.device, previous);
    timedFrame(draw);
    useFramePath(graphics.device, "");
    timedFrame(draw);
    std::vector<double> today, before, ratios;
    for (auto _ : state) {
        useFramePath(graphics.device, previous);
        before.push_back(timedFrame(draw));
        useFramePath(graphics.device, "");
        today.push_back(timedFrame(draw));
        ratios.push_back(today.back() / before.back());
    }
    reportTimes(state, today);
    state.counters["previous_median_ms"] = percentile(before, 50);
    state.counters["previous_p99_ms"] = percentile(before, 99);
    state.counters["ratio_median"] = percentile(ratios, 50);
}

void ignoreEscape(bool) {}

// Whole Play ticks with the match moving; a goal's banner is skipped by
// setting up the rally again, outside the timing and the count.
void playTick(benchmark::State& state)
{
    setUpPlay();
    for (int i = 0; i < 50; ++i) {  // the first frames settle the driver's caches
        runTick(ignoreEscape);
        gameFrame();
    }
    finishDrawing(graphics.device);
    std::vector<double> times;
    times.reserve(FramesPerRun);
    AllocationCount allocations{};
    for (auto _ : state) {
        if (gameState.phase != Play) setUpPlay();
        const AllocationCount before = allocationsOnThisThread();
        const auto start = Clock::now();
        runTick(ignoreEscape);
        gameFrame();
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

void BM_EmptyFrame(benchmark::State& state)
{
    timedFrame(emptyFrame);
    std::vector<double> times;
    times.reserve(FramesPerRun);
    for (auto _ : state) times.push_back(timedFrame(emptyFrame));
    reportTimes(state, times);
}

void BM_VersusEmpty(benchmark::State& state) { versusFrame(state, setUpPlay, emptyFrame); }
void BM_VersusTitle(benchmark::State& state) { versusFrame(state, setUpTitle, gameFrame); }
void BM_VersusPlay(benchmark::State& state) { versusFrame(state, setUpPlay, gameFrame); }
BENCHMARK(BM_VersusEmpty)->Iterations(FramesPerRun / 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VersusTitle)->Iterations(FramesPerRun / 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VersusPlay)->Iterations(FramesPerRun / 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameTitle(benchmark::State& state) { phaseFrame(state, setUpTitle); }
void BM_FrameStart(benchmark::State& state) { phaseFrame(state, setUpStart); }
void BM_FramePlay(benchmark::State& state) { phaseFrame(state, setUpPlay); }
void BM_FrameGoal(benchmark::State& state) { phaseFrame(state, setUpGoal); }
void BM_FrameMatchOver(benchmark::State& state) { phaseFrame(state, setUpMatchOver); }
BENCHMARK(BM_EmptyFrame)->Iterations(FramesPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();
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
