// The match one frame after another through the game's own tick (app/tick.h),
// less the drawing and the pacing; used by vantar-sim, the soak test and the
// benchmark.
#pragma once
#include <cstdio>

#include "app/input.h"

// The state the game has after start-up: scripted platform reset, the
// generator seeded once with `seed`, the title tableau.
void startSimulation(unsigned seed);
// One frame: the cursor at (x, y) and `mask` held (the bits of InputBit).
// Returns true when Escape was newly pressed in it.
bool simulateFrame(int x, int y, int mask);
// The state after a frame, the trace's line.
void printSimState(std::FILE* out, long frame);
