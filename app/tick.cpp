#include "app/tick.h"

#include "app/game_journal.h"
#include "app/input.h"
#include "game/game_state.h"
#include "platform/virtual_keys.h"

bool runTick(EscapeAnswer answerEscape)
{
    if (!readTickInput()) return false;
    // Escape is answered before the phase step, which runs whatever the
    // answer: the page's return to the title is then what this tick steps.
    answerEscape(newlyPressed(VK_ESCAPE));
    advancePhase(playerControls);
    endTick();
    recentreCursor();
    return true;
}
