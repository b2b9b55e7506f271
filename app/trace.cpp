/*
 * Formats match state and sound requests as text lines in the caller's buffer; the live-state
 * version only hands gameState to the general one, so equal states give equal bytes.
 */
#include "app/trace.h"

#include <cstdio>

#include "game/game_state.h"

int formatTraceState(char line[TraceLineCapacity], long tick) { return formatTraceStateOf(line, tick, gameState); }

int formatTraceStateOf(char line[TraceLineCapacity], long tick, const GameState& g)
{
    const Racket& r0 = g.rackets[0];
    const Racket& r1 = g.rackets[1];
    // %.9g gives every float back exactly when read again.
    return std::snprintf(line, TraceLineCapacity,
                         "%ld %d %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d %.9g %d %.9g\n",
                         tick, g.playerScore, g.computerScore, static_cast<int>(g.phase), g.disk.x, g.disk.z, g.disk.vx,
                         g.disk.vz, r0.x, r0.z, r0.dx, r0.dz, r1.x, r1.z, r1.dx, r1.dz, static_cast<int>(g.goalMouth),
                         g.cameraPitch, g.phaseTimer, g.cameraDistance);
}

int formatTraceSound(char line[TraceLineCapacity], int slot, int volume)
{
    // The result is snprintf's count, newline included and NUL left out: slot 3 at volume 50
    // writes "sound 3 50" and a newline, and returns 11.
    return std::snprintf(line, TraceLineCapacity, "sound %d %d\n", slot, volume);
}
