#include "tools/sim_runner.h"

#include <cstring>

#include "app/input.h"
#include "game/game_state.h"
#include "game/random.h"
#include "platform/scripted_platform.h"
#include "platform/virtual_keys.h"

void startSimulation(unsigned seed)
{
    resetScriptedPlatform();
    gameState = GameState{};
    keyboard = KeyboardSnapshot{};
    seedRandom(seed);
    enterTitle();
}

bool simulateFrame(int x, int y, int mask)
{
    std::memset(scripted.keys, 0, sizeof scripted.keys);
    const struct { int bit; int key; } inputs[] = {
        {SimLeftButton, VK_LBUTTON}, {SimUp, VK_UP},       {SimDown, VK_DOWN},
        {SimLeft, VK_LEFT},          {SimRight, VK_RIGHT}, {SimEscape, VK_ESCAPE},
    };
    for (const auto& input : inputs)
        if (mask & input.bit) scripted.keys[input.key] = 0x80;
    scripted.cursorX = x;
    scripted.cursorY = y;

    // As the game's tick does it, less drawing and pacing.
    sampleKeyboard();
    const bool escape = newlyPressed(VK_ESCAPE);
    advancePhase();
    recentreCursor();
    return escape;
}

void printSimState(std::FILE* out, long frame)
{
    const GameState& g = gameState;
    const Racket& r0 = g.rackets[0];
    const Racket& r1 = g.rackets[1];
    std::fprintf(out,
                 "%ld %d %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %.9g %d %.9g\n",
                 frame, g.playerScore, g.computerScore, static_cast<int>(g.phase), g.disk.x, g.disk.z,
                 g.disk.vx, g.disk.vz, r0.x, r0.z, r0.dx, r0.dz, r1.x, r1.z, r1.dx, r1.dz,
                 static_cast<int>(g.goalMouth), g.cameraPitch, g.phaseTimer, g.cameraDistance);
}
