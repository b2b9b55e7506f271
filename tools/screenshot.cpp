// vantar-screenshot: draws one frame of each phase with the real renderer
// and the OpenGL backend, and writes each picture as a binary PPM file
// (<folder>/<phase>.ppm). Needs a display or SDL's offscreen video driver.
//
//   vantar-screenshot <folder>    run where ./data/ holds the game's files
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "game/game_state.h"
#include "platform/window_system.h"
#include "render/gl/gl_readback.h"
#include "render/graphics_resources.h"
#include "render/loaders/image_data.h"
#include "render/scene.h"

namespace {

// Leaves every message to the default handling, since the tool draws from a fixed list and takes
// no input.
std::intptr_t screenshotWindowProcedure(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

// Takes each pixel as red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and drops the top
// byte, as P6 has three channels: 0xff1c2430 becomes 1c 24 30.
bool writePpm(const std::string& path, const ImageData& image)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The maximum of 255 means one byte per channel; a single newline ends the header, and pixel
    // data starts right after it.
    std::fprintf(file, "P6\n%u %u\n255\n", image.width, image.height);
    for (std::uint32_t pixel : image.pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

// Each phase as a player would meet it.
void setUpTitle() { enterTitle(); }

void setUpStart() { startMatch(); }

// The scene is placed by hand over a new match, so these assignments must follow startMatch to
// have the last word.
void setUpPlay()
{
    startMatch();
    gameState.phase = Play;
    gameState.playerScore = 2;
    gameState.computerScore = 1;
    gameState.disk = Disk{0.35f, -0.4f, 0.0f, 0.0f};
    gameState.rackets[PlayerRacket] = Racket{-0.2f, 1.6f, 0.0f, 0.0f};
    gameState.rackets[ComputerRacket] = Racket{0.3f, -1.5f, 0.0f, 0.0f};
    // main hands this figure to renderFrame; a constant, not a measured rate, goes into the
    // picture.
    speedMeter.framesPerSecond = 50;
}

void setUpGoal()
{
    startMatch();
    startRound(PlayerEnd);
    // Set after startMatch and startRound, so the phase is Goal whatever those two leave in
    // gameState.
    gameState.phase = Goal;
    gameState.playerScore = 3;
    gameState.computerScore = 2;
}

void setUpMatchOver()
{
    startMatch();
    gameState.phase = MatchOver;
    gameState.playerScore = 7;
    gameState.computerScore = 5;
}

// Run from top to bottom on one shared gameState, so a set-up must itself replace what the phase
// before it left behind.
const struct {
    const char* name;
    void (*setUp)();
} phases[] = {
    {"title", setUpTitle}, {"start", setUpStart},          {"play", setUpPlay},
    {"goal", setUpGoal},   {"match_over", setUpMatchOver},
};

}  // namespace

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 2) {
        std::fprintf(stderr, "usage: vantar-screenshot <folder>\n");
        return 2;
    }
    const std::string folder = arguments[1];

    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = screenshotWindowProcedure;
    windowClass.className = "screenshot";
    if (!registerWindowClass(windowClass)) {
        std::fprintf(stderr, "vantar-screenshot: no display\n");
        return 1;
    }
    gameWindow =
        createWindow("screenshot", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 800, 600, nullptr, false);
    if (gameWindow == NoWindow || !initGraphics(gameWindow, fullScreen)) {
        std::fprintf(stderr, "vantar-screenshot: no window or no graphics device\n");
        releaseGraphics();
        return 1;
    }
    loadMesh("./data/field.x", MeshField);
    loadMesh("./data/racket.x", MeshRacket);
    loadMesh("./data/disk.x", MeshDisk);
    createGameFont(FontSmall, 20);
    createGameFont(FontLarge, 60);

    int status = 0;
    for (const auto& phase : phases) {
        phase.setUp();
        renderFrame(speedMeter.framesPerSecond);
        ImageData image;
        std::string path = folder + "/" + phase.name + ".ppm";
        // The file is opened only once the read-back has worked. A failure is kept in status and
        // the loop goes on, so later phases still get their turn.
        if (!readBackBuffer(graphics.device, &image) || !writePpm(path, image)) {
            std::fprintf(stderr, "vantar-screenshot: could not write %s\n", path.c_str());
            status = 1;
        }
    }

    // Released in the reverse of the order of creation, the graphics last.
    releaseFont(FontSmall);
    releaseFont(FontLarge);
    releaseMeshes();
    releaseGraphics();
    return status;
}
