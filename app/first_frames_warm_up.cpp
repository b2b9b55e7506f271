// On the software renderer most of a first start with an empty shader cache
// (a player's very first start) goes to the renderer making its code for
// each state of the first frames: a third of a second on a slow machine,
// against a few milliseconds when Mesa's cache has it. Drawn here while the
// prompt stands open, on a context like the game window's, that code is in
// the cache when the game window's context draws the same frames.
#include "app/first_frames_warm_up.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/main_loop.h"
#include "game/game_state.h"
#include "render/graphics_layer.h"
#include "render/graphics_resources.h"
#include "render/scene.h"

namespace {

// Without Mesa's shader cache (the sanitizer runs turn it off) the code
// made here would be made again for the game window.
bool shaderCacheOff()
{
    const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE");
    if (!off || !*off) return false;
    for (const char* no : {"0", "false", "no", "n", "f"})
        if (std::strcmp(off, no) == 0) return false;
    return true;
}

// A draw repeated unchanged takes a path of its own from its third frame
// on (the title stands still), which the fourth frame draws.
constexpr int FramesToDraw = 4;

// The window's picture, the full screen's, then each again. The renderer's
// code for a state is filed under the program as the driver holds it, and a
// program Mesa reads back from its cache is not held as one compiled from
// source: after the first two passes the game window still made 2 entries
// of its own (1 in full screen), after these four none. Every later device,
// the game window's among them, finds the programs in the cache. The
// second round costs little: the rest of its code is in the cache too.
constexpr bool FullScreenPass[] = {false, true, false, true};

}  // namespace

bool firstFramesWarmUpHelps() { return !shaderCacheOff(); }

void drawFirstFramesForWarmUp()
{
    // Once the player has answered, start-up waits for this thread: it stops
    // at the next frame, and start-up draws what is left itself.
    auto answered = [] { return screenModeChosen() >= 0; };
    for (bool full : FullScreenPass) {
        if (answered()) return;
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 800;
        parameters.BackBufferHeight = 600;
        parameters.BackBufferFormat = full ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        graphics.device = createDeviceOnCurrentContext(parameters);
        if (!graphics.device) return;
        loadTextures();
        setSceneMaterial();
        setSceneLight();
        loadMesh("./data/field.x", MeshField);
        loadMesh("./data/racket.x", MeshRacket);
        loadMesh("./data/disk.x", MeshDisk);
        createGameFont(FontSmall, SmallFontHeight);
        createGameFont(FontLarge, LargeFontHeight);
        enterTitle();
        for (int frame = 0; frame < FramesToDraw && !answered(); ++frame) renderFrame(0);
        releaseFont(FontSmall);
        releaseFont(FontLarge);
        releaseMeshes();
        releaseGraphics();
    }
}
