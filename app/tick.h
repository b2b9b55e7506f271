// One tick of the match, in the one order that the desktop game, the web
// page and vantar-sim all run: the tick's keys and cursor (read through the
// journal's hook, which also records or replays them), the Escape test, the
// phase step, the end of the tick (its trace line), the cursor put back on
// the centre. What comes around it is each program's own: drawing, pacing,
// its trace, the pointer lock, and what Escape does.
#pragma once

// Given the Escape test's result in every tick, before the phase step: the
// game ends its loop after the tick, the page ends the match and shows the
// title, vantar-sim stops after the tick's trace line.
using EscapeAnswer = void (*)(bool escapeNewlyPressed);

// One tick. False, and nothing run, when there was no input for it: the
// replayed journal has run out, or Escape is held to stop its replay.
bool runTick(EscapeAnswer answerEscape);
