#pragma once
#include "game/game_state.h"

// One simulation step of the disk: speed limit, move, friction, goal mouths,
// walls. Returns the goal mouth whose line the disk crossed in this step
// (NoGoal for none), for the phase step to award.
GoalMouth stepDisk();
