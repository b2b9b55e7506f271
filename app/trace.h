// The trace of a match: after every tick one line of the match state, and
// before it a line for each sound the tick asked for. vantar-sim prints it,
// and the game writes it with --trace, from the same code, so that the two
// can be compared byte for byte.
#pragma once
#include <cstddef>

// Room for the longest line either function writes, newline and NUL included.
constexpr std::size_t TraceLineCapacity = 512;

// "F PS CS PHASE DX DZ DVX DVZ R0X R0Z R0DX R0DZ R1X R1Z R1DX R1DZ GM PITCH
// TIMER DIST\n": the state after tick `tick` (counted from 0). Returns the
// length written.
int formatTraceState(char line[TraceLineCapacity], long tick);
// The same for a state kept aside (a networked match's confirmed tick).
struct GameState;
int formatTraceStateOf(char line[TraceLineCapacity], long tick, const GameState& state);
// "sound SLOT VOLUME\n".
int formatTraceSound(char line[TraceLineCapacity], int slot, int volume);
