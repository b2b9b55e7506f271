// The SDL window layer's platform part on Linux, X11 and Wayland.
#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/window_system_sdl_platform.h"

// Without a display named and without a driver asked for, there is nothing
// to open.
bool displayNamed()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (asked && *asked) || (x11 && *x11) || (wayland && *wayland);
}

// SDL's video opens an input method for text input, and on X11 that reads
// the locale's compose table: half a megabyte of text in the UTF-8 locales,
// about 10 ms of every start. The game reads keys, never text, so the video
// starts with an empty table, and the variable is put back as it was right
// after.
bool startVideoSubsystem()
{
    // Only on X11: SDL's Wayland keyboard reads the variable too, through
    // xkbcommon, which complains on standard error of a file it cannot map.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    if ((asked && SDL_strcasecmp(asked, "wayland") == 0) || !x11 || !*x11)
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* named = std::getenv("XCOMPOSEFILE");
    const std::string kept = named ? named : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (named) setenv("XCOMPOSEFILE", kept.c_str(), 1);
    else unsetenv("XCOMPOSEFILE");
    return started;
}

// The mouse is read relative: the pointer cannot leave the window and every
// movement is reported, whatever the window system allows about warping it.
void capturePointer(bool capture) { SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE); }
