// The window-system layer the game is written against: one message box, one
// window class and window, a message pump with a window procedure and a
// wait for the next event, the foreground test, the part of the window that
// wants a picture, the keyboard state, the cursor. Two implementations exist,
// picked at link time: window_system_sdl.cpp (the real one, on SDL2) and
// window_system_scripted.cpp (keys, cursor, focus and messages fed by a test
// or by vantar-sim).
#pragma once
#include <cstdint>

// A window is known by a small number; 0 is no window.
using WindowHandle = std::uintptr_t;
constexpr WindowHandle NoWindow = 0;

using WindowProcedure = std::intptr_t (*)(WindowHandle window, unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam);

// Messages the pump can deliver.
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_ACTIVATE = 0x0006;

struct WindowMessage {
    WindowHandle window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// Message box styles and answers.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System metrics asked for by the windowed frame size.
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYCAPTION = 4;

// Window styles: caption, system menu and minimise box; no sizing border
// and no maximise box.
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;

// The stock objects a window class names. Only their identity matters here.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_WINLOGO = 32517;
constexpr int IDC_ARROW = 32512;
constexpr int WHITE_BRUSH = 0;

struct WindowClass {
    unsigned size;  // 48, the size the record had where the game began
    unsigned style;
    WindowProcedure procedure;
    int classExtra;
    int windowExtra;
    void* instance;
    int largeIcon;
    int cursor;
    int background;
    const char* menuName;
    const char* className;
    int smallIcon;
};

// A modal box owned by no window. Returns IDYES / IDNO for MB_YESNO and IDOK
// otherwise; 0 when no box could be shown.
int messageBox(const char* text, const char* caption, unsigned style);

// Work the game needs soon after the screen-mode prompt that touches no
// window (loading libraries, reading configuration). The SDL layer runs it
// on a thread of its own while the first box before the game window stands
// open, beside loading the OpenGL driver, and has it done before the window
// is made; the scripted layer, whose boxes are answered at once, never runs
// it. Set before that first box.
void setPromptWarmUp(void (*work)());
// And, on X11, `draw` after it, with an OpenGL context current on a hidden
// window like the game window's, to draw the first frames there ahead of
// the game window (see platform/prompt_warm_up.h).
void setPromptWarmUpFrames(void (*draw)());

// Returns false when the class cannot be registered (for the SDL layer: when
// no display can be opened).
bool registerWindowClass(const WindowClass& windowClass);

// Creates a window of a registered class; NoWindow on failure. width and
// height are the outer size; fullScreen asks for the whole screen at that size.
WindowHandle createWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                          int height, void* instance, bool fullScreen);
void showWindow(WindowHandle window, int showCommand);
void updateWindow(WindowHandle window);

int getSystemMetrics(int index);

// Takes at most one pending message for `window` into *message. Returns true
// when it took one.
bool peekMessage(WindowMessage* message, WindowHandle window);
void translateMessage(const WindowMessage* message);
// Calls the window procedure of the message's window and returns its result.
std::intptr_t dispatchMessage(const WindowMessage* message);
// The default handling: WM_CLOSE destroys the window (which sends WM_DESTROY).
std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Waits until the window system has something for the game (an event of
// the window, the keyboard or the mouse), at most `milliseconds`; the pump
// hands out whatever it turned into a message. True when something came.
bool waitMessage(std::uint32_t milliseconds);

// The window that has the keyboard focus and is not minimised, else NoWindow.
WindowHandle getForegroundWindow();

// True while the window is on the screen without the game's picture on it:
// from its creation until the first picture, and again after it was shown,
// uncovered, restored or resized. False while it is hidden or minimised.
bool getUpdateRect(WindowHandle window);
// The game's latest picture now covers the whole window.
void validateRect(WindowHandle window);

// 256 bytes indexed by virtual-key code; 0x80 while the key is down.
bool getKeyboardState(std::uint8_t keys[256]);
bool getCursorPos(int* x, int* y);
bool setCursorPos(int x, int y);
// Returns the new display count, as the desktop does: the cursor shows while
// the count is 0 or more.
int showCursor(bool show);

// The native window behind a handle, for the graphics layer (an SDL_Window*
// in the SDL layer, null in the scripted one).
void* nativeWindow(WindowHandle window);
