// The SDL window system on SDL's offscreen driver, asked for by name: keys
// and buttons by virtual-key code, quick presses that fall between two
// readings, the cursor built from relative movement, when the window wants
// a picture, the wait for events, the close that becomes WM_CLOSE and
// WM_DESTROY; and refusing to run where no display is named.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/virtual_keys.h"
#include "platform/window_system.h"

namespace {

std::vector<unsigned> heard;  // messages the window procedure was given

std::intptr_t procedure(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    heard.push_back(message);
    if (message == WM_DESTROY) return 1;
    return defWindowProc(window, message, wParam, lParam);
}

WindowClass gameClass()
{
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = procedure;
    windowClass.className = "template";
    return windowClass;
}

void pushKey(SDL_Keycode key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushButton(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushWindowEvent(WindowHandle window, Uint8 windowEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = windowEvent;
    event.window.windowID = static_cast<Uint32>(window);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushMotion(int dx, int dy)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

std::vector<int> keysDown()
{
    std::uint8_t keys[256];
    EXPECT_TRUE(getKeyboardState(keys));
    std::vector<int> down;
    for (int key = 0; key < 256; ++key) {
        if (keys[key] == 0x80) down.push_back(key);
        else EXPECT_EQ(keys[key], 0) << key;
    }
    return down;
}

// Where no display is named, or SDL falls back to a driver that draws
// nowhere without being asked for it, there is no window class. Each case
// runs in a child of its own: the layer tries to open the display once.
TEST(SdlWithoutDisplay, RefusesTheWindowClass)
{
    struct Case {
        const char* name;
        const char* display;  // null: unset
    };
    for (Case c : {Case{"nothing named", nullptr}, Case{"a display that is not there", ":64999"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                unsetenv("SDL_VIDEODRIVER");
                unsetenv("WAYLAND_DISPLAY");
                if (c.display) setenv("DISPLAY", c.display, 1);
                else unsetenv("DISPLAY");
                bool registered = registerWindowClass(gameClass());
                std::exit(registered ? 3 : messageBox("text", "caption", MB_OK) == 0 ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// SDL's video starts with an empty compose table; the variable that names
// it is as it was before for everything after, programs the game starts
// among them.
TEST(SdlVideo, PutsTheComposeTableVariableBack)
{
    for (const char* named : {static_cast<const char*>(nullptr), "/usr/share/X11/locale/en_US.UTF-8/Compose"}) {
        SCOPED_TRACE(named ? named : "unset");
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
                if (named) setenv("XCOMPOSEFILE", named, 1);
                else unsetenv("XCOMPOSEFILE");
                if (!registerWindowClass(gameClass())) std::exit(3);
                const char* after = std::getenv("XCOMPOSEFILE");
                std::exit((named ? after && std::strcmp(after, named) == 0 : after == nullptr) ? 0 : 4);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

class SdlWindowSystem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(registerWindowClass(gameClass()));
        window = createWindow("template", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 800, 600, nullptr,
                              false);
        ASSERT_NE(window, NoWindow);
        showWindow(window, 10);
    }

    void SetUp() override
    {
        ASSERT_NE(nativeWindow(window), nullptr);
        WindowMessage message;
        while (peekMessage(&message, window)) {
        }
        keysDown();  // drop what earlier tests left latched
        heard.clear();
    }

    static WindowHandle window;
};

WindowHandle SdlWindowSystem::window = NoWindow;

TEST_F(SdlWindowSystem, WindowIsMadeForOpenGlAtTheClientSize)
{
    auto* sdlWindow = static_cast<SDL_Window*>(nativeWindow(window));
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL);
    // The window manager's edges and maximise may give it any size.
    EXPECT_TRUE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "vantar");
    // The frame is the window manager's: the outer size asked is the client size.
    EXPECT_EQ(getSystemMetrics(SM_CXDLGFRAME), 0);
    EXPECT_EQ(getSystemMetrics(SM_CYCAPTION), 0);
    // One game window only.
    EXPECT_EQ(createWindow("template", "vantar", 0, 0, 0, 800, 600, nullptr, false), NoWindow);
}

TEST_F(SdlWindowSystem, KeysAndButtonsReadByVirtualKeyCode)
{
    struct Case {
        SDL_Keycode key;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, {VK_ESCAPE}},
        {SDLK_UP, {VK_UP}},
        {SDLK_DOWN, {VK_DOWN}},
        {SDLK_LEFT, {VK_LEFT}},
        {SDLK_RIGHT, {VK_RIGHT}},
        {SDLK_a, {'A'}},
        {SDLK_z, {'Z'}},
        {SDLK_7, {'7'}},
        {SDLK_F1, {0x70}},
        {SDLK_KP_ENTER, {VK_RETURN}},
        {SDLK_KP_0, {0x60}},
        {SDLK_LSHIFT, {VK_SHIFT, 0xA0}},
        {SDLK_RCTRL, {VK_CONTROL, 0xA3}},
        {SDLK_LALT, {VK_MENU, 0xA4}},
        {SDLK_SLASH, {0xBF}},
        {SDLK_VOLUMEUP, {}},  // no virtual key: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        pushKey(c.key, true);
        EXPECT_EQ(keysDown(), c.expected);
        EXPECT_EQ(keysDown(), c.expected);  // held
        pushKey(c.key, false);
        EXPECT_EQ(keysDown(), std::vector<int>{});
    }

    struct Button {
        Uint8 button;
        int expected;
    };
    for (Button b : {Button{SDL_BUTTON_LEFT, VK_LBUTTON}, Button{SDL_BUTTON_RIGHT, VK_RBUTTON},
                     Button{SDL_BUTTON_MIDDLE, VK_MBUTTON}}) {
        SCOPED_TRACE(b.expected);
        pushButton(b.button, true);
        EXPECT_EQ(keysDown(), std::vector<int>{b.expected});
        pushButton(b.button, false);
        EXPECT_EQ(keysDown(), std::vector<int>{});
    }
}

TEST_F(SdlWindowSystem, PressAndReleaseBetweenTwoReadingsReadsDownOnce)
{
    pushButton(SDL_BUTTON_LEFT, true);
    pushButton(SDL_BUTTON_LEFT, false);
    pushKey(SDLK_ESCAPE, true);
    pushKey(SDLK_ESCAPE, false);
    EXPECT_EQ(keysDown(), (std::vector<int>{VK_LBUTTON, VK_ESCAPE}));
    EXPECT_EQ(keysDown(), std::vector<int>{});

    // Both shift keys: the generic code lasts until the second one is up.
    pushKey(SDLK_LSHIFT, true);
    pushKey(SDLK_RSHIFT, true);
    pushKey(SDLK_LSHIFT, false);
    EXPECT_EQ(keysDown(), (std::vector<int>{VK_SHIFT, 0xA0, 0xA1}));
    EXPECT_EQ(keysDown(), (std::vector<int>{VK_SHIFT, 0xA1}));
    pushKey(SDLK_RSHIFT, false);
    EXPECT_EQ(keysDown(), std::vector<int>{});
}

TEST_F(SdlWindowSystem, CursorIsWhereItWasPutPlusTheMovementSince)
{
    ASSERT_TRUE(setCursorPos(400, 300));
    pushMotion(30, -20);
    pushMotion(5, 4);
    int x = 0, y = 0;
    ASSERT_TRUE(getCursorPos(&x, &y));
    EXPECT_EQ(x, 435);
    EXPECT_EQ(y, 284);

    // Movement SDL has not handed over yet belongs before the re-centring.
    pushMotion(-50, 70);
    ASSERT_TRUE(setCursorPos(400, 300));
    ASSERT_TRUE(getCursorPos(&x, &y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);

    // The display count of the desktop: shown while 0 or more.
    EXPECT_EQ(showCursor(false), -1);
    EXPECT_EQ(showCursor(false), -2);
    EXPECT_EQ(showCursor(true), -1);
    EXPECT_EQ(showCursor(true), 0);
}

// In a window of another size the movement is the fitted picture's: scaled
// by the side that fills the window, a pixel's rest carried over.
TEST_F(SdlWindowSystem, MovementIsInPicturePixelsAtAnyWindowSize)
{
    auto* sdlWindow = static_cast<SDL_Window*>(nativeWindow(window));
    struct Case {
        int width, height;
        int moves[3][2];
        int x, y;  // the cursor after them, from (400, 300)
    };
    const Case cases[] = {
        {800, 600, {{30, -21}, {1, -1}, {1, 0}}, 432, 278},
        {1600, 1200, {{30, -21}, {1, -1}, {1, 0}}, 416, 289},  // halved; the odd pixels add up
        {1200, 600, {{30, -21}, {1, -1}, {1, 0}}, 432, 278},   // bars at the sides: the height fills
        {400, 600, {{30, -21}, {1, -1}, {1, 0}}, 464, 256},    // bars above and below: the width fills
        {2400, 1200, {{-3, 4}, {-1, -2}, {0, 0}}, 398, 301},   // moving left and up, rests below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SDL_SetWindowSize(sdlWindow, c.width, c.height);
        ASSERT_TRUE(setCursorPos(400, 300));
        for (const auto& move : c.moves) pushMotion(move[0], move[1]);
        int x = 0, y = 0;
        ASSERT_TRUE(getCursorPos(&x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    SDL_SetWindowSize(sdlWindow, 800, 600);
}

TEST_F(SdlWindowSystem, WantsAPictureWhereItShowsWithoutOneUntilValidated)
{
    // Shown and never drawn: it wants one, until the game has drawn it.
    EXPECT_TRUE(getUpdateRect(window));
    validateRect(window);
    EXPECT_FALSE(getUpdateRect(window));

    struct Case {
        Uint8 windowEvent;
        bool invalidatesWindow;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_SHOWN, true},  {SDL_WINDOWEVENT_RESTORED, true},
        {SDL_WINDOWEVENT_SIZE_CHANGED, true}, {SDL_WINDOWEVENT_MOVED, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_FOCUS_LOST, false},  {SDL_WINDOWEVENT_ENTER, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.windowEvent));
        pushWindowEvent(window, c.windowEvent);
        EXPECT_EQ(getUpdateRect(window), c.invalidatesWindow);
        validateRect(window);
    }
    // Another window's exposure, or a handle that is not the window's.
    pushWindowEvent(window + 1, SDL_WINDOWEVENT_EXPOSED);
    EXPECT_FALSE(getUpdateRect(window));
    pushWindowEvent(window, SDL_WINDOWEVENT_EXPOSED);
    EXPECT_FALSE(getUpdateRect(NoWindow));
    EXPECT_FALSE(getUpdateRect(window + 1));

    // Hidden, nothing is to be drawn; shown again, it wants its picture.
    SDL_HideWindow(static_cast<SDL_Window*>(nativeWindow(window)));
    EXPECT_FALSE(getUpdateRect(window));
    showWindow(window, 10);
    EXPECT_TRUE(getUpdateRect(window));
    validateRect(window);
    EXPECT_FALSE(getUpdateRect(window));
}

TEST_F(SdlWindowSystem, WaitEndsWithTheFirstEventOrAtTheTimeout)
{
    // An event already there ends the wait at once and is taken.
    pushKey(SDLK_ESCAPE, true);
    EXPECT_TRUE(waitMessage(10000));
    EXPECT_EQ(keysDown(), std::vector<int>{VK_ESCAPE});
    pushKey(SDLK_ESCAPE, false);
    pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(waitMessage(10000));
    WindowMessage message{};
    ASSERT_TRUE(peekMessage(&message, window));
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(keysDown(), std::vector<int>{});  // the release was taken too

    // Nothing: the whole timeout passes.
    const Uint32 start = SDL_GetTicks();
    EXPECT_FALSE(waitMessage(30));
    EXPECT_GE(SDL_GetTicks() - start, 30u);
}

// Last: it destroys the window.
TEST_F(SdlWindowSystem, QuitBecomesOneCloseWhichDestroysTheWindow)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    WindowMessage message{};
    ASSERT_TRUE(peekMessage(&message, window));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_FALSE(peekMessage(&message, window));  // the second quit adds nothing

    translateMessage(&message);
    dispatchMessage(&message);
    EXPECT_EQ(heard, (std::vector<unsigned>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(getForegroundWindow(), NoWindow);
    EXPECT_FALSE(peekMessage(&message, window));
    // The graphics layer still releases its context on it at shut-down.
    EXPECT_NE(nativeWindow(window), nullptr);
    EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(nativeWindow(window))) & SDL_WINDOW_SHOWN);
    // A message for the destroyed window reaches nobody.
    EXPECT_EQ(dispatchMessage(&message), 0);
    EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
