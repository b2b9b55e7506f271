// The scripted window system: one window, keys and cursor set by the caller,
// messages queued by the caller. Nothing here touches a display.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/scripted_platform.h"
#include "platform/window_system.h"

// Answers the window-system calls from memory. What a caller sets or inspects sits in the one
// `scripted` record, which the scripted clock shares; the registered procedure, the window handle,
// the message queue and the log of boxes stay private to the file. A run registers a class,
// creates the window and shows it; posted messages then come out of peekMessage and reach the
// procedure through dispatchMessage. A WM_CLOSE handed on to defWindowProc ends the window.
ScriptedPlatform scripted;

namespace {

constexpr WindowHandle TheWindow = 1;

WindowProcedure registeredProcedure = nullptr;
WindowHandle createdWindow = NoWindow;
std::deque<WindowMessage> pending;
std::vector<std::string> boxes;

}  // namespace

// The private state goes back along with the record, or a second run in one process would inherit
// the first one's window, messages and boxes. A class must be registered again before createWindow
// can succeed.
void resetScriptedPlatform()
{
    scripted = ScriptedPlatform{};
    scripted.cursorX = 400;
    scripted.cursorY = 300;
    registeredProcedure = nullptr;
    createdWindow = NoWindow;
    pending.clear();
    boxes.clear();
}

void postScriptedMessage(WindowHandle window, unsigned message)
{
    // The handle is not checked here: the message waits until peekMessage asks for that same
    // handle.
    pending.push_back(WindowMessage{window, message, 0, 0});
}

WindowHandle scriptedWindow() { return createdWindow; }

int scriptedMessageBoxCount() { return static_cast<int>(boxes.size()); }

const char* scriptedMessageBox(int index)
{
    // The pointer leads into the log itself, so copy the text before another box or a reset.
    return index >= 0 && index < scriptedMessageBoxCount() ? boxes[index].c_str() : "";
}

int messageBox(const char* text, const char* caption, unsigned)
{
    boxes.push_back(std::string(caption) + "|" + text);
    return scripted.messageBoxAnswer;
}

void setPromptWarmUp(void (*)()) {}
void setPromptWarmUpFrames(void (*)()) {}

bool registerWindowClass(const WindowClass& windowClass)
{
    if (scripted.classRegistrationFails) return false;
    scripted.registeredClass = windowClass;
    registeredProcedure = windowClass.procedure;
    return true;
}

WindowHandle createWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                          int height, void*, bool fullScreen)
{
    // Recorded before the failure test, so that a refused request can be inspected too.
    scripted.createdClassName = className;
    scripted.createdTitle = title;
    scripted.createdStyle = style;
    scripted.createdX = x;
    scripted.createdY = y;
    scripted.createdWidth = width;
    scripted.createdHeight = height;
    scripted.createdFullScreen = fullScreen;
    if (scripted.windowCreationFails || !registeredProcedure) return NoWindow;
    createdWindow = TheWindow;
    scripted.updatePending = true;  // never drawn yet
    return createdWindow;
}

void showWindow(WindowHandle window, int)
{
    if (window != NoWindow && window == createdWindow) scripted.foreground = window;
}

void updateWindow(WindowHandle) {}

int getSystemMetrics(int index)
{
    switch (index) {
    case SM_CXDLGFRAME: return 3;
    case SM_CYDLGFRAME: return 3;
    case SM_CYCAPTION: return 19;
    default: return 0;
    }
}

bool peekMessage(WindowMessage* message, WindowHandle window)
{
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->window == window) {
            *message = *it;
            // Erasing invalidates the iterator, hence the return at once. Messages for other
            // windows keep their order.
            pending.erase(it);
            return true;
        }
    }
    return false;
}

void translateMessage(const WindowMessage*) {}

std::intptr_t dispatchMessage(const WindowMessage* message)
{
    // With no window createdWindow is 0 and would match a message for handle 0, so that case is
    // tested separately.
    if (!registeredProcedure || message->window != createdWindow || createdWindow == NoWindow) return 0;
    return registeredProcedure(message->window, message->message, message->wParam, message->lParam);
}

std::intptr_t defWindowProc(WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t)
{
    if (message == WM_CLOSE && window == createdWindow && createdWindow != NoWindow) {
        // Destroying the window: it leaves the foreground and its procedure
        // hears WM_DESTROY before the handle goes.
        if (scripted.foreground == window) scripted.foreground = NoWindow;
        WindowProcedure procedure = registeredProcedure;
        // Called directly, not queued: the procedure has dealt with WM_DESTROY before
        // defWindowProc returns.
        if (procedure) procedure(window, WM_DESTROY, 0, 0);
        createdWindow = NoWindow;
    }
    return 0;
}

bool waitMessage(std::uint32_t milliseconds)
{
    scripted.waitCount += 1;
    scripted.waitedFor = milliseconds;
    // The hook stands in for time passing and runs after the count and timeout are noted. What it
    // posts is found by the next peekMessage, as the answer stays false.
    if (scripted.duringWait) scripted.duringWait();
    return false;
}

WindowHandle getForegroundWindow() { return scripted.foreground; }

bool getUpdateRect(WindowHandle window)
{
    return window != NoWindow && window == createdWindow && scripted.updatePending;
}

void validateRect(WindowHandle window)
{
    if (window != NoWindow && window == createdWindow) scripted.updatePending = false;
}

bool getKeyboardState(std::uint8_t keys[256])
{
    std::memcpy(keys, scripted.keys, 256);
    return true;
}

bool getCursorPos(int* x, int* y)
{
    *x = scripted.cursorX;
    *y = scripted.cursorY;
    return true;
}

bool setCursorPos(int x, int y)
{
    scripted.cursorX = x;
    scripted.cursorY = y;
    return true;
}

int showCursor(bool show)
{
    // From 0, hiding gives -1 and showing again gives 0.
    scripted.cursorShowCount += show ? 1 : -1;
    return scripted.cursorShowCount;
}

void* nativeWindow(WindowHandle) { return nullptr; }
