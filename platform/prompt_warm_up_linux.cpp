#include "platform/prompt_warm_up.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <system_error>
#include <thread>

namespace {

struct XDisplay;  // Xlib's Display, only ever passed along

// The warm-up's hold on the OpenGL driver: a display connection of its own,
// on which GLX has loaded the driver, and the two libraries it came through.
// The game links neither library, so both are looked up at run time; where
// one is missing the warm-up loads nothing and the game finds it missing
// as before.
struct DriverHold {
    void* x11;
    void* gl;
    XDisplay* display;
    int (*closeDisplay)(XDisplay*);
};

// Set from arming to the fork that starts the thread; only the main thread
// arms, and only it forks while armed.
struct Arming {
    bool armed;
    bool forkHandlerSet;
    bool x11;
    void (*work)();
};

Arming arming{};
bool started = false;
std::thread worker;
DriverHold hold{};

template <typename Function>
Function* entryPoint(void* library, const char* name)
{
    return reinterpret_cast<Function*>(dlsym(library, name));
}

// The library SDL loads for OpenGL on X11, so that the game's load of it is
// only a reference more.
const char* glLibraryName()
{
    const char* named = std::getenv("SDL_OPENGL_LIBRARY");
    return named && *named ? named : "libGL.so.1";
}

void loadGlDriver()
{
    hold.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    hold.gl = dlopen(glLibraryName(), RTLD_NOW | RTLD_LOCAL);
    if (!hold.x11 || !hold.gl) return;
    auto* openDisplay = entryPoint<XDisplay*(const char*)>(hold.x11, "XOpenDisplay");
    auto* defaultScreen = entryPoint<int(XDisplay*)>(hold.x11, "XDefaultScreen");
    auto* queryExtensions = entryPoint<const char*(XDisplay*, int)>(hold.gl, "glXQueryExtensionsString");
    hold.closeDisplay = entryPoint<int(XDisplay*)>(hold.x11, "XCloseDisplay");
    if (!openDisplay || !defaultScreen || !queryExtensions || !hold.closeDisplay) return;
    // The display SDL opens: the one $DISPLAY names.
    hold.display = openDisplay(nullptr);
    // GLX sets up a connection's screens, and loads their driver, at the
    // first question asked on it.
    if (hold.display) queryExtensions(hold.display, defaultScreen(hold.display));
}

// In the parent, right after a fork.
void startAfterFork()
{
    if (!arming.armed) return;
    arming.armed = false;
    started = true;
    const bool x11 = arming.x11;
    void (*work)() = arming.work;
    try {
        worker = std::thread([x11, work] {
            if (x11) loadGlDriver();
            if (work) work();
        });
    } catch (const std::system_error&) {
        // No thread to spare: start-up does all of it itself, as before.
    }
}

}  // namespace

void armPromptWarmUp(bool x11, void (*work)())
{
    if (started) return;
    // A fork handler stays for the rest of the run; it does nothing unarmed.
    if (!arming.forkHandlerSet) {
        if (pthread_atfork(nullptr, startAfterFork, nullptr) != 0) return;
        arming.forkHandlerSet = true;
    }
    arming.armed = true;
    arming.x11 = x11;
    arming.work = work;
}

void disarmPromptWarmUp()
{
    arming.armed = false;
}

void finishPromptWarmUp()
{
    if (worker.joinable()) worker.join();
}

void releasePromptWarmUp()
{
    finishPromptWarmUp();
    if (hold.display) hold.closeDisplay(hold.display);
    if (hold.gl) dlclose(hold.gl);
    if (hold.x11) dlclose(hold.x11);
    hold = DriverHold{};
}
