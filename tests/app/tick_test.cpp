// The one tick the game, the page and vantar-sim share: the program's
// answer to Escape comes in every tick, after the readings and before the
// phase step, so that a phase it sets is the one the tick steps.
#include <vector>

#include "app/tick.h"
#include "platform/virtual_keys.h"
#include "tests/app/main_loop_fixture.h"

namespace {

std::vector<bool> answers;

// As the page answers: Escape ends the match and shows the title.
void returnToTitleOnEscape(bool escapeNewlyPressed)
{
    answers.push_back(escapeNewlyPressed);
    if (escapeNewlyPressed) enterTitle();
}

TEST_F(MainLoopTest, RunTickAnswersEscapeEveryTickBeforeThePhaseStep)
{
    answers.clear();
    startMatch();
    gameState.phase = Play;

    // A tick without Escape: answered all the same, then the Play step
    // takes the mouse, and the cursor is put back.
    scripted.cursorX = 410;
    ASSERT_TRUE(runTick(returnToTitleOnEscape));
    EXPECT_EQ(gameState.rackets[PlayerRacket].dx, -10 * 0.005f);
    EXPECT_EQ(scripted.cursorX, CursorCentreX);

    // Escape with a new click: the answer's title is what the step sees, and
    // the click starts the next match in the same tick.
    holdKey(VK_ESCAPE);
    holdKey(VK_LBUTTON);
    ASSERT_TRUE(runTick(returnToTitleOnEscape));
    EXPECT_EQ(gameState.phase, Start);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

}  // namespace
