// A display that goes away under the game: the X server or the Wayland
// compositor ending, a nested or remote session cut. Nothing can be drawn
// or read any more, and a wait on it would be for ever; nor can shut-down
// run, since it would ask the display again. The run ends at once with
// status 1 and the line "vantar: lost the connection to the display" on
// standard error. The journal and trace lose nothing: each tick's lines
// went out as it ended. Twins: display_loss_posix.cpp for X11 and Wayland,
// display_loss_none.cpp for the browser's canvas, which never goes.
#pragma once

struct SDL_Window;

// Once the video has started with `driver`: on X11, Xlib's I/O error
// handler, for every connection of the process (the game's and the
// prompt warm-up's; a box's child ends quietly, and its parent tells).
void watchDisplayLoss(const char* driver);
// SDL's Wayland video reports a compositor gone as a quit event: at each
// one, the run ends here when the connection behind `window` has failed.
void endIfDisplayLost(SDL_Window* window);
// Ends the run as a lost display does: the line, then status 1 at once.
// Safe in a signal handler.
[[noreturn]] void endForLostDisplay();
