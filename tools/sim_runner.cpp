#include "tools/sim_runner.h"

#include <cstring>

#include "app/input.h"
#include "app/trace.h"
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
    keysOfMask(mask, scripted.keys);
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
    char line[TraceLineCapacity];
    std::fwrite(line, 1, static_cast<std::size_t>(formatTraceState(line, frame)), out);
}
