#include "tools/sim_runner.h"

#include "app/game_journal.h"
#include "app/input.h"
#include "app/tick.h"
#include "app/trace.h"
#include "game/game_state.h"
#include "game/random.h"
#include "platform/scripted_platform.h"

namespace {

bool escapeInFrame = false;

void noteEscape(bool escapeNewlyPressed) { escapeInFrame = escapeNewlyPressed; }

}  // namespace

void startSimulation(unsigned seed)
{
    resetScriptedPlatform();
    gameState = GameState{};
    keyboard = KeyboardSnapshot{};
    // vantar-sim reads its input and writes its trace itself: the game's
    // journal stays closed, and the tick reads the scripted keyboard.
    gameJournal = GameJournal{};
    seedRandom(seed);
    enterTitle();
}

bool simulateFrame(int x, int y, int mask)
{
    keysOfMask(mask, scripted.keys);
    scripted.cursorX = x;
    scripted.cursorY = y;
    runTick(noteEscape);
    return escapeInFrame;
}

void printSimState(std::FILE* out, long frame)
{
    char line[TraceLineCapacity];
    std::fwrite(line, 1, static_cast<std::size_t>(formatTraceState(line, frame)), out);
}
