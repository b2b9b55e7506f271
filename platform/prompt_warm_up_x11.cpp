#include "platform/prompt_warm_up.h"

#include <GL/glx.h>  // for the types and names only: the library is looked up at run time
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/display_loss.h"

namespace {

using XDisplay = Display;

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
void (*drawing)() = nullptr;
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

// Mesa's GLX reads some of the X server's replies without checking them:
// with the server gone in the middle of the warm-up's questions it faults
// before Xlib can tell of the broken connection. A fault on the warm-up
// thread while its connection is closed is that lost display, and ends the
// run as one; any other fault goes on to the handler there was before.
thread_local bool askingTheServer = false;
int serverConnection = -1;
struct sigaction faultHandlerBefore;
bool faultGuardSet = false;

// A server gone hangs its socket up at once, whether or not the replies it
// sent last were read: xcb stops reading when a write finds the socket
// broken first, and those unread replies would make a look at what there is
// to read take the connection for a live one (the game faulted so in 1 of
// 40 loaded runs). A connection shut only for writing (a remote server's,
// over TCP) reads to its end.
bool serverConnectionClosed()
{
    pollfd connection{serverConnection, POLLIN, 0};
    if (poll(&connection, 1, 0) == 1 && (connection.revents & (POLLHUP | POLLERR)) != 0) return true;
    char byte;
    const ssize_t got = recv(serverConnection, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void onFault(int, siginfo_t*, void*)
{
    const int saved = errno;
    if (askingTheServer && serverConnection >= 0 && serverConnectionClosed()) endForLostDisplay();
    errno = saved;
    // Returning runs the faulting instruction again, now for the handler
    // before (the default's core dump, or a sanitizer's report).
    sigaction(SIGSEGV, &faultHandlerBefore, nullptr);
}

void setFaultGuard()
{
    struct sigaction guard {};
    guard.sa_sigaction = onFault;
    guard.sa_flags = SA_SIGINFO;
    sigemptyset(&guard.sa_mask);
    faultGuardSet = sigaction(SIGSEGV, &guard, &faultHandlerBefore) == 0;
}

void dropFaultGuard()
{
    if (faultGuardSet) sigaction(SIGSEGV, &faultHandlerBefore, nullptr);
    faultGuardSet = false;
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
    auto* connectionNumber = entryPoint<int(XDisplay*)>(hold.x11, "XConnectionNumber");
    if (hold.display && connectionNumber) serverConnection = connectionNumber(hold.display);
    // GLX sets up a connection's screens, and loads their driver, at the
    // first question asked on it.
    if (hold.display) queryExtensions(hold.display, defaultScreen(hold.display));
}

// A context like the game window's on a window of its own that is never
// shown: the visual SDL picks for the attributes the game asks for (8-bit
// colour or less asked as SDL does, 16-bit depth, double-buffered), 800 x
// 600, OpenGL 3.3 core. The software renderer makes its code per state and
// target format, so only a drawable of the game window's format makes the
// code the game window will look for.
struct HiddenContext {
    Window window;
    Colormap colormap;
    GLXContext context;
};

// Errors of the warm-up's own requests on its own connection are answers,
// not faults of the game: Xlib's default handler would end the process.
int ignoreXError(XDisplay*, XErrorEvent*) { return 0; }

bool makeHiddenContext(HiddenContext* made)
{
    auto* chooseConfig = entryPoint<GLXFBConfig*(XDisplay*, int, const int*, int*)>(hold.gl, "glXChooseFBConfig");
    auto* visualOf = entryPoint<XVisualInfo*(XDisplay*, GLXFBConfig)>(hold.gl, "glXGetVisualFromFBConfig");
    auto* procAddress = entryPoint<void (*(const GLubyte*))()>(hold.gl, "glXGetProcAddressARB");
    auto* makeCurrent = entryPoint<Bool(XDisplay*, GLXDrawable, GLXContext)>(hold.gl, "glXMakeCurrent");
    auto* defaultScreen = entryPoint<int(XDisplay*)>(hold.x11, "XDefaultScreen");
    auto* rootWindow = entryPoint<Window(XDisplay*, int)>(hold.x11, "XRootWindow");
    auto* createColormap = entryPoint<Colormap(XDisplay*, Window, Visual*, int)>(hold.x11, "XCreateColormap");
    auto* createWindow = entryPoint<Window(XDisplay*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned,
                                           Visual*, unsigned long, XSetWindowAttributes*)>(hold.x11, "XCreateWindow");
    auto* freeData = entryPoint<int(void*)>(hold.x11, "XFree");
    auto* setErrorHandler = entryPoint<XErrorHandler(XErrorHandler)>(hold.x11, "XSetErrorHandler");
    auto* sync = entryPoint<int(XDisplay*, Bool)>(hold.x11, "XSync");
    if (!hold.display || !chooseConfig || !visualOf || !procAddress || !makeCurrent || !defaultScreen || !rootWindow ||
        !createColormap || !createWindow || !freeData || !setErrorHandler || !sync)
        return false;
    using CreateContext = GLXContext(XDisplay*, GLXFBConfig, GLXContext, Bool, const int*);
    auto* createContext =
        reinterpret_cast<CreateContext*>(procAddress(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (!createContext) return false;
    const int screen = defaultScreen(hold.display);
    // SDL asks for a DirectColor visual first (for gamma ramps) unless told
    // not to, and takes any visual when there is none.
    int attributes[] = {GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_RED_SIZE,
                        3,
                        GLX_GREEN_SIZE,
                        3,
                        GLX_BLUE_SIZE,
                        2,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_DEPTH_SIZE,
                        16,
                        GLX_X_VISUAL_TYPE_EXT,
                        GLX_DIRECT_COLOR_EXT,
                        None};
    if (std::getenv("SDL_VIDEO_X11_NODIRECTCOLOR")) attributes[12] = None;
    int count = 0;
    GLXFBConfig* configs = chooseConfig(hold.display, screen, attributes, &count);
    if (!configs && attributes[12] != None) {
        attributes[12] = None;
        configs = chooseConfig(hold.display, screen, attributes, &count);
    }
    if (!configs) return false;
    XVisualInfo* visual = count > 0 ? visualOf(hold.display, configs[0]) : nullptr;
    bool current = false;
    if (visual) {
        XErrorHandler previous = setErrorHandler(ignoreXError);
        const Window root = rootWindow(hold.display, screen);
        XSetWindowAttributes windowAttributes{};
        made->colormap = windowAttributes.colormap = createColormap(hold.display, root, visual->visual, AllocNone);
        made->window = createWindow(hold.display, root, 0, 0, 800, 600, 0, visual->depth, InputOutput, visual->visual,
                                    CWColormap | CWBorderPixel, &windowAttributes);
        const int version[] = {
            GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 3, GLX_CONTEXT_PROFILE_MASK_ARB,
            GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
        made->context = createContext(hold.display, configs[0], nullptr, True, version);
        current = made->context && makeCurrent(hold.display, made->window, made->context);
        sync(hold.display, False);  // every error of these requests in, before the handler goes back
        setErrorHandler(previous);
        freeData(visual);
    }
    freeData(configs);
    return current;
}

void dropHiddenContext(const HiddenContext& made)
{
    auto* makeCurrent = entryPoint<Bool(XDisplay*, GLXDrawable, GLXContext)>(hold.gl, "glXMakeCurrent");
    auto* destroyContext = entryPoint<void(XDisplay*, GLXContext)>(hold.gl, "glXDestroyContext");
    auto* destroyWindow = entryPoint<int(XDisplay*, Window)>(hold.x11, "XDestroyWindow");
    auto* freeColormap = entryPoint<int(XDisplay*, Colormap)>(hold.x11, "XFreeColormap");
    if (made.context && makeCurrent && destroyContext) {
        makeCurrent(hold.display, None, nullptr);
        destroyContext(hold.display, made.context);
    }
    if (made.window && destroyWindow) destroyWindow(hold.display, made.window);
    if (made.colormap && freeColormap) freeColormap(hold.display, made.colormap);
}

// The first frames drawn on the hidden context, where one can be made.
void drawFirstFrames(void (*draw)())
{
    HiddenContext made{};
    if (makeHiddenContext(&made)) draw();
    dropHiddenContext(made);
}

// In the parent, right after a fork.
void startAfterFork()
{
    if (!arming.armed) return;
    arming.armed = false;
    started = true;
    const bool x11 = arming.x11;
    void (*work)() = arming.work;
    void (*draw)() = drawing;
    try {
        if (x11) setFaultGuard();
        worker = std::thread([x11, work, draw] {
            askingTheServer = x11;
            if (x11) loadGlDriver();
            askingTheServer = false;
            if (work) work();
            askingTheServer = x11;
            if (x11 && draw) drawFirstFrames(draw);
            askingTheServer = false;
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

void setPromptWarmUpDrawing(void (*draw)()) { drawing = draw; }

void disarmPromptWarmUp() { arming.armed = false; }

void finishPromptWarmUp()
{
    if (worker.joinable()) worker.join();
    dropFaultGuard();
}

void releasePromptWarmUp()
{
    finishPromptWarmUp();
    if (hold.display) hold.closeDisplay(hold.display);
    if (hold.gl) dlclose(hold.gl);
    if (hold.x11) dlclose(hold.x11);
    hold = DriverHold{};
}
