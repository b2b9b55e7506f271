#include "platform/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace {

struct XDisplay;  // Xlib's Display, only ever passed along
struct WaylandDisplay;

// The game's own process: a child forked for a box inherits the handler.
pid_t gameProcess = 0;

// Xlib calls it on the thread that found the connection broken; returning
// would have Xlib end the process with a message of its own.
int onXInputOutputError(XDisplay*) { endForLostDisplay(); }

template <typename Function>
Function* entryPoint(const char* library, const char* name)
{
    // SDL links both libraries: they are loaded already.
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    auto* function = reinterpret_cast<Function*>(dlsym(handle, name));
    dlclose(handle);  // the reference just taken; SDL keeps its own
    return function;
}

}  // namespace

void endForLostDisplay()
{
    if (getpid() == gameProcess) {
        static const char line[] = "vantar: lost the connection to the display\n";
        const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
        (void)written;  // nowhere left to tell it
    }
    // Not exit: its clean-up would close the window and the sound on the
    // dead connection, and Xlib would come back here from inside it.
    _exit(1);
}

void watchDisplayLoss(const char* driver)
{
    gameProcess = getpid();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    using Handler = int (*)(XDisplay*);
    auto* setHandler = entryPoint<Handler(Handler)>("libX11.so.6", "XSetIOErrorHandler");
    if (setHandler) setHandler(onXInputOutputError);
}

void endIfDisplayLost(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    auto* getError = entryPoint<int(WaylandDisplay*)>("libwayland-client.so.0", "wl_display_get_error");
    if (getError && getError(reinterpret_cast<WaylandDisplay*>(info.info.wl.display)) != 0) endForLostDisplay();
}
