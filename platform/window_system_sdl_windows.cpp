// The SDL window layer's platform part on Windows.
#include <SDL.h>

#include "platform/window_system_sdl_platform.h"

// The Windows desktop is always there.
bool displayNamed() { return true; }

// No compose table to spare: that is X11's. On a desktop scaled above
// 100% the window is sized in the desktop's units, its pixels the
// picture's (the manifest declares the game aware of each monitor's DPI):
// 800 x 600 at 200% is a window of 1600 x 1200 pixels filled by the
// picture, not an 800 x 600 one a quarter of the size of the others.
bool startVideoSubsystem()
{
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The mouse is read relative, as on Linux: the pointer cannot leave the
// window and every movement is reported.
void capturePointer(bool capture) { SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE); }

// Another program cannot destroy a Windows program's window: it can only
// ask it to close, which SDL reports as a close.
void watchWindowDestruction(SDL_Window*) {}
bool windowDestroyedUnderGame() { return false; }
void hearWindowSystemOut() {}
