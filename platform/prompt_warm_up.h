// The warm-up while the screen-mode prompt stands open. The player takes a
// second or more to answer, and all that while the main thread only waits
// for the box; the work start-up does right after it (loading Mesa's OpenGL
// driver with LLVM and the sound library with its decoders, rendering the
// fonts' glyphs) takes as long again. A thread of its own does it first, so
// that the game's own loads find the libraries mapped and the glyphs ready.
//
// Used by the SDL window layer. SDL shows the box from a process of its
// own: on X11 it forks one that draws the box, on Wayland it starts zenity.
// The thread starts right after that fork, in the game's process, never
// before it: a child forked while the thread ran would inherit whatever
// locks the thread held at that instant (Xlib's global one among them) with
// no thread left to release them, and could wait on one for ever. SDL's own
// run-time loads are done by then too. The window layer finishes the
// warm-up before it makes the game window, so that nothing of it runs beside
// the main thread's SDL and OpenGL calls.
//
// prompt_warm_up_x11.cpp does it; prompt_warm_up_none.cpp stands in where
// SDL's box takes no fork, and there is nothing to warm up.
#pragma once

// The next fork starts the thread: on X11 it first loads the OpenGL driver
// the way the game window will, then it runs `work` (may be null). At most
// one thread a run.
void armPromptWarmUp(bool x11, void (*work)());
// On X11, after the driver and `work`: `draw` runs with an OpenGL 3.3 core
// context current on a hidden 800 x 600 window of the game window's
// visual, when one can be made, to draw the first frames there (the
// software renderer makes its code for them, and Mesa keeps it in its
// shader cache for the game window's context). Set before arming.
void setPromptWarmUpDrawing(void (*draw)());
// After the box: a box shown without a fork leaves the warm-up unstarted,
// and start-up does all the loads itself, as before.
void disarmPromptWarmUp();
// Waits for the thread. Harmless when it never started or already ended.
void finishPromptWarmUp();
// Closes the warm-up's own display connection and drops its libraries. Kept
// until the game has its window: the driver is loaded per connection and
// unloaded with the last one, so closing earlier could unload it between
// the warm-up and the game's own load.
void releasePromptWarmUp();
