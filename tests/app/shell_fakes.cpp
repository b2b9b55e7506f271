#include "tests/app/shell_fakes.h"

#include <cstdio>

#include "platform/scripted_platform.h"
#include "render/graphics_resources.h"
#include "render/scene.h"
#include "sound/sound_effects.h"

ShellFakes shellFakes;
GraphicsResources graphics;
SoundLibrary soundLibrary;

namespace {

void record(const std::string& call)
{
    char state[48];
    std::snprintf(state, sizeof state, " | t%d c%d", scripted.timerPeriodDepth, scripted.cursorShowCount);
    shellFakes.calls.push_back(call + state);
}

}  // namespace

void resetShellFakes()
{
    shellFakes = ShellFakes{};
    shellFakes.initGraphicsResult = 1;
}

int initGraphics(WindowHandle, std::int32_t)
{
    record("initGraphics");
    return shellFakes.initGraphicsResult;
}

void releaseGraphics() { record("releaseGraphics"); }

HRESULT loadMesh(const char* fileName, int slot)
{
    record("loadMesh " + std::string(fileName) + " " + std::to_string(slot));
    return D3D_OK;
}

HRESULT createGameFont(int slot, int height)
{
    record("createGameFont " + std::to_string(slot) + " " + std::to_string(height));
    return D3D_OK;
}

void releaseMeshes() { record("releaseMeshes"); }
void releaseFont(int slot) { record("releaseFont " + std::to_string(slot)); }
void renderFrame(std::int32_t) { ++shellFakes.framesRendered; }

bool loadSoundLibrary()
{
    record("loadSoundLibrary");
    return false;
}

void freeSoundLibrary() { record("freeSoundLibrary"); }
void DSinit(std::uintptr_t window) { record("DSinit " + std::to_string(window)); }
void DSload(const char* path, int slot) { record("DSload " + std::string(path) + " " + std::to_string(slot)); }
void DSplay(int, int) {}
void (*soundPlayListener)(int slot, int volume) = nullptr;
void DSend() { record("DSend"); }
void playImpact(float) {}
