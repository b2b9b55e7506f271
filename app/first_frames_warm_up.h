// The first frames drawn on the prompt warm-up's hidden context while the
// screen-mode prompt stands open (setPromptWarmUpFrames).
#pragma once

// The title as start-up would draw it, in the window's picture and then in
// the full screen's (16-bit, scaled), twice round, each time on a device of
// its own made on the current context and released after; it stops at the
// next frame once the prompt is answered. Leaves graphics as it found them, empty, and the
// game state at the title, which start-up enters again.
void drawFirstFramesForWarmUp();

// Whether drawing them helps: only Mesa's shader cache carries the code
// built for them over to the game window. Without it (the sanitizer runs
// turn it off) no hidden context is made at all, so that no renderer
// threads of a second context live on to the exit.
bool firstFramesWarmUpHelps();
