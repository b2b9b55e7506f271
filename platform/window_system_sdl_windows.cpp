// The SDL window layer's platform part on Windows.
#include <SDL.h>

#include "platform/window_system_sdl_platform.h"

// The Windows desktop is always there.
bool displayNamed() { return true; }

// No compose table to spare: that is X11's.
bool startVideoSubsystem() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

// The mouse is read relative, as on Linux: the pointer cannot leave the
// window and every movement is reported.
void capturePointer(bool capture) { SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE); }

// Another program cannot destroy a Windows program's window: it can only ask it to close, which SDL reports as a close.
void watchWindowDestruction(SDL_Window*) {}
bool windowDestroyedUnderGame() { return false; }
void hearWindowSystemOut() {}
