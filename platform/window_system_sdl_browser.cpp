// The SDL window layer's platform part in the browser, on the page's canvas.
#include <SDL.h>

#include "platform/window_system_sdl_platform.h"

// The page's canvas is always there.
bool displayNamed() { return true; }

// No compose table to spare: the browser hands over keys as they are.
bool startVideoSubsystem() { return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

// A page may lock the pointer only on a click: the page's script does, and
// SDL reports the locked pointer's movement by itself.
void capturePointer(bool) {}

// The page's canvas is the page's own.
void watchWindowDestruction(SDL_Window*) {}
bool windowDestroyedUnderGame() { return false; }
void hearWindowSystemOut() {}
