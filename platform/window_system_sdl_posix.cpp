// The SDL window layer's platform part on Linux, X11 and Wayland.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window_system_sdl_platform.h"

namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);
XErrorHandlerFunction earlierErrorHandler = nullptr;
Display* gameXDisplay = nullptr;
Window gameXWindow = 0;
std::atomic<bool> gameWindowGone{false};

// Xlib's error handler, for every connection of the process. An error that
// names the game window as a window or a drawable that no longer exists
// says that it was destroyed under the game; the calls that follow until
// shut-down (its input selections, its pictures, its context) only meet it
// again. Every other error goes on to the handler before ours (SDL's, which
// ends the run as Xlib does).
int onXError(Display* display, XErrorEvent* error)
{
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && gameXWindow != 0 &&
        error->resourceid == gameXWindow) {
        gameWindowGone = true;
        return 0;
    }
    return earlierErrorHandler ? earlierErrorHandler(display, error) : 0;
}

template <typename Function>
Function* xlibEntryPoint(const char* name)
{
    // SDL's X11 video has loaded it.
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto* function = reinterpret_cast<Function*>(dlsym(handle, name));
    dlclose(handle);  // the reference just taken; SDL keeps its own
    return function;
}

// The X display's name names a screen other than the first (":0.1").
// SDL counts the monitors of every screen through RandR, the first
// screen's first (unless the named one has a primary monitor), and puts a
// window on the screen of the monitor it finds at the window's place, which
// for every screen begins at (0, 0): the first screen's, whichever was
// named. Without RandR it knows the named screen alone, as one monitor,
// which it is on a desktop of several screens.
bool namesScreenBeyondFirst(const char* display)
{
    const char* number = std::strrchr(display, ':');
    if (!number) return false;
    const char* screen = std::strchr(number, '.');
    return screen && std::strtol(screen + 1, nullptr, 10) > 0;
}

}  // namespace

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
    if (namesScreenBeyondFirst(x11)) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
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

void watchWindowDestruction(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    auto* setHandler = xlibEntryPoint<XErrorHandlerFunction(XErrorHandlerFunction)>("XSetErrorHandler");
    if (!setHandler) return;
    gameXDisplay = info.info.x11.display;
    gameXWindow = info.info.x11.window;
    earlierErrorHandler = setHandler(onXError);
}

bool windowDestroyedUnderGame() { return gameWindowGone; }

void hearWindowSystemOut()
{
    // SDL's end gives Xlib's own handler back before its last requests'
    // answers are read (the window's own destruction among them).
    if (!gameWindowGone || !gameXDisplay) return;
    auto* sync = xlibEntryPoint<int(Display*, int)>("XSync");
    if (sync) sync(gameXDisplay, False);
}
