// The match logic of one frame after another, as the game runs it, less the
// drawing and the pacing; used by vantar-sim, the soak test and the benchmark.
#pragma once
#include <cstdint>
#include <cstdio>

// Inputs held during a frame, as the bits of an input line's MASK.
enum SimInput : int {
    SimLeftButton = 1,
    SimUp = 2,
    SimDown = 4,
    SimLeft = 8,
    SimRight = 16,
    SimEscape = 32,
};

// The state the game has after start-up: scripted platform reset, the
// generator seeded once with `seed`, the title tableau.
void startSimulation(unsigned seed);
// One frame: the cursor at (x, y) and `mask` held. Returns true when Escape
// was newly pressed in it.
bool simulateFrame(int x, int y, int mask);
// The state after a frame, one line in the tool's output format.
void printSimState(std::FILE* out, long frame);
