// One tick of a match between two players, from both players' readings
// (index 0 the host's, the near racket; 1 the guest's, the far racket): the
// phase step every tick runs, with the near racket and the match's camera
// moved by the host's reading and the far racket by the guest's, the
// computer's rules off. It reads nothing but the readings and the match.
// The title is where a networked match ends: nothing there starts another.
#pragma once

#include "app/journal.h"

void runTwoPlayerTick(const JournalTick readings[2]);
