#include "app/tick.h"

#include "app/game_journal.h"
#include "app/input.h"
#include "game/game_state.h"
#include "platform/virtual_keys.h"

bool runTick(EscapeAnswer answerEscape)
{
    if (!readTickInput()) return false;
    // Escape is answered before the phase step, and the step runs whatever
    // the answer: after the page's return to the title it steps the title.
    answerEscape(newlyPressed(VK_ESCAPE));
    advancePhase(playerControls);
    endTick();
    recentreCursor();
    return true;
}
