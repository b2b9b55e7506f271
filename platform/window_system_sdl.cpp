// The window system of the real game, on SDL2: the message box, the one
// game window (made for OpenGL), a message pump that turns SDL's events into
// the few messages the game knows, the keyboard state by virtual-key code,
// and a cursor built on relative mouse mode so that it works the same on
// X11 and on Wayland. While the screen-mode prompt stands open a thread
// loads what the game needs next (see prompt_warm_up.h). What differs from
// one platform to the next is in its own file (window_system_sdl_platform.h).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/display_loss.h"
#include "platform/gamepad_sdl.h"
#include "platform/process_signals.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"
#include "platform/window_system_sdl_platform.h"
#include "platform/prompt_warm_up.h"

namespace {

// The left and right variants of the modifier keys; the keyboard state
// carries both the generic code and the side's own one.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;

constexpr std::uint8_t KeyDown = 0x80;

bool videoStarted = false;
bool videoRefused = false;  // tried once and found no display: not tried again
bool cleanupRegistered = false;

WindowProcedure windowProcedure = nullptr;
std::string windowClassName;

void (*promptWarmUp)() = nullptr;

SDL_Window* sdlWindow = nullptr;
// The handle the game knows the window by; NoWindow once it is destroyed.
WindowHandle liveWindow = NoWindow;

std::deque<WindowMessage> pendingMessages;

// The window's update region is not empty: it is on the screen without the
// game's picture, never drawn, or shown, uncovered, restored or resized
// since. On Wayland a
// surface is not shown at all before its first picture, so it can never get
// the focus until the game draws without it.
bool updatePending = false;

// down: the key is down now. pressedSinceReading: it went down after the
// last getKeyboardState, so a press and release between two readings still
// reads as down once.
bool down[256];
bool pressedSinceReading[256];

// The cursor is a point of our own: where it was last put plus the mouse
// movement since, as relative mouse mode reports it. The real pointer stays
// confined to the window (or is not moved at all, on Wayland).
int cursorX = 0;
int cursorY = 0;
int cursorDisplayCount = 0;

// The size the game asked its window for: the picture it draws, which the
// window fits with its aspect kept whatever size it is given. The cursor
// moves over that picture: a movement across the window's fitted picture is
// the same movement across the game's, so that play feels the same in a
// window of any size. What is left of a picture pixel carries over to the
// next movement (counted in window units times the picture's side).
int pictureWidth = 0;
int pictureHeight = 0;
long long movementLeftX = 0;
long long movementLeftY = 0;

void closeEverything()
{
    if (sdlWindow) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
        hearWindowSystemOut();
    }
    liveWindow = NoWindow;
    releasePromptWarmUp();
    if (videoStarted) {
        stopGamepads();
        SDL_Quit();
        videoStarted = false;
    }
}

// SDL falls back to a driver that draws nowhere when it finds no display; a
// window there is never seen nor in front, so that counts as no display
// unless the user asked for exactly that driver.
bool driverDrawsNowhere(const char* driver)
{
    if (!driver) return true;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !(asked && SDL_strcasecmp(asked, driver) == 0);
}

bool startVideo()
{
    if (videoStarted) return true;
    if (videoRefused) return false;
    videoRefused = true;
    if (!displayNamed()) return false;
    // The game's catchers, not SDL's: SDL's only queue a quit event, which
    // nothing reads while a box stands open, and know no SIGHUP.
    catchEndRequests();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!startVideoSubsystem()) return false;
    if (driverDrawsNowhere(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        return false;
    }
    videoRefused = false;
    videoStarted = true;
    startGamepads();
    watchDisplayLoss(SDL_GetCurrentVideoDriver());
    if (!cleanupRegistered) {
        std::atexit(closeEverything);
        cleanupRegistered = true;
    }
    return true;
}

int virtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24) return 0x7C + (key - SDLK_F13);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_LSHIFT: return VK_LSHIFT;
    case SDLK_RSHIFT: return VK_RSHIFT;
    case SDLK_LCTRL: return VK_LCONTROL;
    case SDLK_RCTRL: return VK_RCONTROL;
    case SDLK_LALT: return VK_LMENU;
    case SDLK_RALT: return VK_RMENU;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return -1;
    }
}

int virtualKeyOfButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    default: return -1;
    }
}

void setKey(int key, bool isDown)
{
    if (key < 0 || key > 255) return;
    if (isDown && !down[key]) pressedSinceReading[key] = true;
    down[key] = isDown;
}

// The generic modifier codes follow their two sides.
void updateModifiers()
{
    setKey(VK_SHIFT, down[VK_LSHIFT] || down[VK_RSHIFT]);
    setKey(VK_CONTROL, down[VK_LCONTROL] || down[VK_RCONTROL]);
    setKey(VK_MENU, down[VK_LMENU] || down[VK_RMENU]);
}

void releaseAllKeys()
{
    for (bool& key : down) key = false;
}

// The window's mouse movement, in its own units, as the picture's: scaled
// by the side of the picture that fills the window (the other has bars).
void moveCursor(int windowDx, int windowDy)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    long long pictureSide = pictureWidth, windowSide = width;
    if (static_cast<long long>(width) * pictureHeight > static_cast<long long>(height) * pictureWidth) {
        pictureSide = pictureHeight;
        windowSide = height;
    }
    if (pictureSide <= 0 || windowSide <= 0) pictureSide = windowSide = 1;
    auto move = [&](int delta, long long* left) {
        const long long total = *left + delta * pictureSide;
        long long step = total / windowSide;
        if (total % windowSide < 0) --step;  // toward minus infinity: the rest stays in [0, windowSide)
        *left = total - step * windowSide;
        return static_cast<int>(step);
    };
    cursorX += move(windowDx, &movementLeftX);
    cursorY += move(windowDy, &movementLeftY);
}

bool isOurWindow(Uint32 windowId)
{
    return sdlWindow && liveWindow != NoWindow && windowId == SDL_GetWindowID(sdlWindow);
}

void postOnce(unsigned message)
{
    if (liveWindow == NoWindow) return;
    for (const WindowMessage& queued : pendingMessages)
        if (queued.window == liveWindow && queued.message == message) return;
    pendingMessages.push_back(WindowMessage{liveWindow, message, 0, 0});
}

// Whatever changes the window's contents on the screen, so that the
// whole window is in its update region: its picture is gone or was never
// there.
bool invalidatesWindow(Uint8 windowEvent)
{
    switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: return true;
    default: return false;
    }
}

// Takes one event into the key table, the cursor, the queue and the
// picture's state.
void takeEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        endIfDisplayLost(sdlWindow);
        postOnce(WM_CLOSE);
        break;
    case SDL_WINDOWEVENT:
        if (!isOurWindow(event.window.windowID)) break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) postOnce(WM_CLOSE);
        // Keys released while another window has the keyboard are
        // never heard of: forget what was held.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAllKeys();
        if (invalidatesWindow(event.window.event)) updatePending = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        setKey(virtualKeyOf(event.key.keysym.sym), event.type == SDL_KEYDOWN);
        updateModifiers();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: setKey(virtualKeyOfButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN); break;
    case SDL_MOUSEMOTION: moveCursor(event.motion.xrel, event.motion.yrel); break;
    default: takeGamepadEvent(event); break;
    }
}

// Takes every event SDL has. A request to end the run, or the window
// destroyed by another program, closes the window, as the window manager's
// close button does.
void pumpEvents()
{
    if (!videoStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) takeEvent(event);
    if (endRequest() || windowDestroyedUnderGame()) postOnce(WM_CLOSE);
}

}  // namespace

int messageBox(const char* text, const char* caption, unsigned style)
{
    if (!startVideo()) return 0;

    const bool yesNo = (style & 0xF) == MB_YESNO;
    SDL_MessageBoxButtonData buttons[2];
    int buttonCount = 0;
    if (yesNo) {
        buttons[0] = SDL_MessageBoxButtonData{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = SDL_MessageBoxButtonData{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        buttonCount = 2;
    } else {
        buttons[0] = SDL_MessageBoxButtonData{
            SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        buttonCount = 1;
    }

    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    flags |= (style & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{flags, nullptr, caption, text, buttonCount, buttons, nullptr};

    // The first box comes before the game window: the player's answer is
    // the time the warm-up has.
    if (!sdlWindow) armPromptWarmUp(std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0, promptWarmUp);
    int answer = -1;
    // A request to end the run takes the box down unanswered.
    watchBoxChild();
    const int shown = SDL_ShowMessageBox(&box, &answer);
    unwatchBoxChild();
    disarmPromptWarmUp();
    if (shown != 0) return 0;
    // A box closed by the window manager gave no button: for Yes/No that
    // is not a Yes.
    if (answer < 0) return yesNo ? IDNO : IDOK;
    return answer;
}

void setPromptWarmUp(void (*work)()) { promptWarmUp = work; }

void setPromptWarmUpFrames(void (*draw)()) { setPromptWarmUpDrawing(draw); }

bool registerWindowClass(const WindowClass& windowClass)
{
    if (!windowClass.procedure || !windowClass.className) return false;
    if (!startVideo()) return false;
    windowProcedure = windowClass.procedure;
    windowClassName = windowClass.className;
    return true;
}

// The decorations belong to the window manager, so the outer size the game
// computes is the client size.
int getSystemMetrics(int) { return 0; }

WindowHandle createWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                          int height, void*, bool fullScreen)
{
    // Nothing of the warm-up runs beside SDL's window and OpenGL calls.
    finishPromptWarmUp();
    if (!videoStarted || !windowProcedure || !className || windowClassName != className) return NoWindow;
    if (sdlWindow) return NoWindow;  // the game has one window
    (void)style;                     // the window manager's edges and maximise resize a window

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // On a desktop scaled above 100% the window is its size in the
    // desktop's units, and its pixels are all the picture's (Wayland's
    // output scale; Windows' per-monitor DPI, see the manifest).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    pictureWidth = width;
    pictureHeight = height;
    // Any size: the picture is fitted to it, as in full screen.
    if (!fullScreen) flags |= SDL_WINDOW_RESIZABLE;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // SDL leaves the full screen to the window manager and makes the
        // window itself at the size asked for; where there is no manager (a
        // bare X server, a kiosk, xvfb-run) nothing else would ever make it
        // cover the screen, and SDL would still report the screen's size.
        // Asked for at the screen's place and size, it is the screen either way.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
            x = screen.x;
            y = screen.y;
            width = screen.w;
            height = screen.h;
        }
    }
    sdlWindow = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!sdlWindow) return NoWindow;
    // Smaller than a quarter of the picture would read nothing.
    SDL_SetWindowMinimumSize(sdlWindow, (pictureWidth + 3) / 4, (pictureHeight + 3) / 4);
    watchWindowDestruction(sdlWindow);

    liveWindow = SDL_GetWindowID(sdlWindow);
    if (liveWindow == NoWindow) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
    updatePending = liveWindow != NoWindow;
    return liveWindow;
}

void showWindow(WindowHandle window, int)
{
    if (window == NoWindow || window != liveWindow) return;
    SDL_ShowWindow(sdlWindow);
    updatePending = true;
    // A newly shown window comes to the front with the keyboard, as on
    // the desktop, also where no window manager hands out the focus.
    SDL_RaiseWindow(sdlWindow);
    SDL_SetWindowInputFocus(sdlWindow);
}

void updateWindow(WindowHandle) {}

bool peekMessage(WindowMessage* message, WindowHandle window)
{
    pumpEvents();
    for (auto it = pendingMessages.begin(); it != pendingMessages.end(); ++it) {
        if (window == NoWindow || it->window == window) {
            *message = *it;
            pendingMessages.erase(it);
            return true;
        }
    }
    return false;
}

void translateMessage(const WindowMessage*) {}

std::intptr_t dispatchMessage(const WindowMessage* message)
{
    if (!windowProcedure || message->window == NoWindow || message->window != liveWindow) return 0;
    return windowProcedure(message->window, message->message, message->wParam, message->lParam);
}

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t)
{
    if (message != WM_CLOSE || window == NoWindow || window != liveWindow) return 0;
    // Destroying the window: it goes from the screen and from the game's
    // view, and its procedure hears WM_DESTROY. The SDL window itself is
    // kept until the process ends, because the graphics layer still owns a
    // context on it until shut-down releases the device.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_HideWindow(sdlWindow);
    liveWindow = NoWindow;
    pendingMessages.clear();
    releaseAllKeys();
    if (windowProcedure) windowProcedure(window, WM_DESTROY, 0, 0);
    return 0;
}

bool waitMessage(std::uint32_t milliseconds)
{
    if (!videoStarted) return false;
    SDL_Event event;
    // SDL sleeps on the display's connection here, so a game in the
    // background costs next to nothing.
    // Held below 2^31 ms: SDL reads a negative timeout as no timeout at all.
    const int timeout = milliseconds > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(milliseconds);
    if (!SDL_WaitEventTimeout(&event, timeout)) return false;
    takeEvent(event);
    pumpEvents();
    return true;
}

WindowHandle getForegroundWindow()
{
    if (!sdlWindow || liveWindow == NoWindow) return NoWindow;
    Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    if (!(flags & SDL_WINDOW_INPUT_FOCUS)) return NoWindow;
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return NoWindow;
    return liveWindow;
}

bool getUpdateRect(WindowHandle window)
{
    pumpEvents();
    if (!sdlWindow || window == NoWindow || window != liveWindow) return false;
    if (SDL_GetWindowFlags(sdlWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return false;
    return updatePending;
}

void validateRect(WindowHandle window)
{
    if (window != NoWindow && window == liveWindow) updatePending = false;
}

bool getKeyboardState(std::uint8_t keys[256])
{
    pumpEvents();
    for (int key = 0; key < 256; ++key) {
        keys[key] = (down[key] || pressedSinceReading[key]) ? KeyDown : 0;
        pressedSinceReading[key] = false;
    }
    addGamepadKeys(keys);
    return true;
}

bool getCursorPos(int* x, int* y)
{
    pumpEvents();
    moveCursorByGamepad(&cursorX, &cursorY);
    *x = cursorX;
    *y = cursorY;
    return true;
}

bool setCursorPos(int x, int y)
{
    // Movement not yet taken from SDL belongs before the re-centring.
    pumpEvents();
    cursorX = x;
    cursorY = y;
    return true;
}

int showCursor(bool show)
{
    cursorDisplayCount += show ? 1 : -1;
    if (videoStarted) capturePointer(cursorDisplayCount < 0 && liveWindow != NoWindow);
    return cursorDisplayCount;
}

void* nativeWindow(WindowHandle window)
{
    // Also after the game window is destroyed: the graphics layer releases
    // its context on it at shut-down.
    if (window == NoWindow || !sdlWindow || window != SDL_GetWindowID(sdlWindow)) return nullptr;
    return sdlWindow;
}
