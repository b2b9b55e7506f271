/*
 * Steps the match once with both rackets steered from a pair of readings, which reach the
 * argument-less callbacks through a file-level pointer.
 */
#include "app/two_player_tick.h"

#include "app/input.h"
#include "game/controls.h"
#include "game/game_state.h"

namespace {

// Borrowed from the caller and set only while advancePhase runs; applyBothPlayers indexes it
// without a null check.
const JournalTick* tickReadings = nullptr;

bool noStartFromTitle() { return false; }

void applyBothPlayers()
{
    const JournalTick& host = tickReadings[PlayerRacket];
    const JournalTick& guest = tickReadings[ComputerRacket];
    moveCamera(gameState.cameraPitch, gameState.cameraDistance, host.mask);
    steerRacketByCursor(gameState.rackets[PlayerRacket], host.x, host.y, false);
    steerRacketByCursor(gameState.rackets[ComputerRacket], guest.x, guest.y, true);
}

const Controls twoPlayerControls{noStartFromTitle, applyBothPlayers, true};

}  // namespace

void runTwoPlayerTick(const JournalTick readings[2])
{
    tickReadings = readings;
    advancePhase(twoPlayerControls);
    tickReadings = nullptr;
}
