/*
 * Answers the main loop's graphics and sound calls without a screen or a sound device. A faked
 * call passes its name and arguments to record(), and its result then follows the switches in
 * shellFakes, with readable() deciding the file loads. That state and the graphics record are
 * global, so a test calls resetShellFakes() before it sets its own switches.
 */
#include "tests/app/shell_fakes.h"

#include <cstdio>

#include "platform/scripted_platform.h"
#include "render/gl/font_family.h"
#include "render/graphics_resources.h"
#include "render/scene.h"
#include "sound/sound_effects.h"

ShellFakes shellFakes;
GraphicsResources graphics;
SoundLibrary soundLibrary;
const char* const textureFiles[4] = {"./data/field.bmp", "./data/racket.bmp", "./data/disk.bmp", "./data/ground.bmp"};

namespace {

// What a loaded texture slot holds: only whether it is empty matters.
struct FakeTexture : IDirect3DTexture8 {
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 0; }
} fakeTexture;

bool readable(const char* path)
{
    // The match is on the whole string, so a test must list a path exactly as the caller spells
    // it, "./data/" included.
    for (const std::string& file : shellFakes.unreadable)
        if (file == path) return false;
    return true;
}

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
    // Value-initialising leaves 0 here, which initGraphics reports as failure.
    shellFakes.initGraphicsResult = 1;
}

int initGraphics(WindowHandle, std::int32_t)
{
    record("initGraphics");
    if (!shellFakes.initGraphicsResult) return 0;
    // An unreadable texture leaves its slot null while start-up still returns 1, so the caller has
    // to look at the slots to notice it.
    for (int slot = 0; slot < 4; ++slot)
        graphics.textures[slot] = readable(textureFiles[slot]) ? &fakeTexture : nullptr;
    return 1;
}

void releaseGraphics()
{
    record("releaseGraphics");
    graphics = GraphicsResources{};
}

HRESULT loadMesh(const char* fileName, int slot)
{
    record("loadMesh " + std::string(fileName) + " " + std::to_string(slot));
    return readable(fileName) ? D3D_OK : E_FAIL;
}

HRESULT createGameFont(int slot, int height)
{
    record("createGameFont " + std::to_string(slot) + " " + std::to_string(height));
    // Every slot and height depends on the same font file, so listing that one path fails them
    // all.
    return readable(gameFontSource()) ? D3D_OK : E_FAIL;
}

const char* gameFontSource() { return "./data/fonts/test.ttf"; }

void releaseMeshes() { record("releaseMeshes"); }
void releaseFont(int slot) { record("releaseFont " + std::to_string(slot)); }
void renderFrame(std::int32_t) { ++shellFakes.framesRendered; }

bool loadSoundLibrary()
{
    record("loadSoundLibrary");
    return false;
}

void freeSoundLibrary() { record("freeSoundLibrary"); }
bool DSinit(std::uintptr_t window)
{
    record("DSinit " + std::to_string(window));
    return shellFakes.soundPlays;
}

bool DSload(const char* path, int slot)
{
    record("DSload " + std::string(path) + " " + std::to_string(slot));
    return shellFakes.soundPlays && readable(path);
}
void DSplay(int, int) {}
void (*soundPlayListener)(int slot, int volume) = nullptr;
void DSend() { record("DSend"); }
void playImpact(float) {}
