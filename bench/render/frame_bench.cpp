// The cost of one whole frame, renderFrame to the end of drawing, on the
// OpenGL backend with the game's own meshes, textures and fonts. The
// software renderer draws behind the caller, so each frame waits for it:
// the figure is what a frame takes, not how fast frames can be queued.
//
//   LP_NUM_THREADS=2 frame_bench --benchmark_repetitions=9
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "game/game_state.h"
#include "platform/window_system.h"
#include "render/gl_readback.h"
#include "render/graphics_resources.h"
#include "render/scene.h"

namespace {

std::intptr_t benchWindowProcedure(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
    return defWindowProc(window, message, wParam, lParam);
}

bool startGraphics() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (access("data", F_OK) != 0 && chdir(VANTAR_SOURCE_DIR) != 0) return false;
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = benchWindowProcedure;
    windowClass.className = "frame_bench";
    if (!registerWindowClass(windowClass)) return false;
    gameWindow = createWindow("frame_bench", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 800, 600,
                              nullptr, false);
    if (gameWindow == NoWindow || !initGraphics()) return false;
    const struct {
        const char* file;
        int slot;
    } meshes[] = {{"./data/field.x", MeshField}, {"./data/racket.x", MeshRacket}, {"./data/disk.x", MeshDisk}};
    for (const auto& mesh : meshes)
        if (failed(loadMesh(mesh.file, mesh.slot)))
            std::fprintf(stderr, "frame_bench: %s did not load: the frame lacks that model\n", mesh.file);
    createGameFont(FontSmall, 20);
    createGameFont(FontLarge, 60);
    return true;
}

// A rally in the middle of a match, as the frame loop draws it.
void setUpPlay() {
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

void frame(benchmark::State& state, void (*setUp)()) {
    setUp();
    renderFrame();
    finishDrawing(graphics.device);
    for (auto _ : state) {
        renderFrame();
        finishDrawing(graphics.device);
    }
}

void BM_FramePlay(benchmark::State& state) { frame(state, setUpPlay); }
void BM_FrameTitle(benchmark::State& state) { frame(state, setUpTitle); }
BENCHMARK(BM_FramePlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameTitle)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argumentCount, char** arguments) {
    benchmark::Initialize(&argumentCount, arguments);
    if (!startGraphics()) {
        std::fprintf(stderr, "frame_bench: no window or no graphics device\n");
        releaseGraphics();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFont(FontSmall);
    releaseFont(FontLarge);
    releaseMeshes();
    releaseGraphics();
    return 0;
}
