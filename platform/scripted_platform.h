// Controls of the scripted window system and clock, for tests and for
// vantar-sim: what the game reads next is what was set here.
#pragma once
#include <cstdint>
#include "platform/window_system.h"

struct ScriptedPlatform {
    std::uint8_t keys[256];   // the keyboard state getKeyboardState copies
    int cursorX, cursorY;     // where getCursorPos finds the cursor
    int cursorShowCount;      // the display count showCursor keeps
    WindowHandle foreground;  // what getForegroundWindow answers
    bool updatePending;       // what getUpdateRect answers for the window
    int waitCount;            // waitMessage calls
    std::uint32_t waitedFor;  // the timeout of the last one
    void (*duringWait)();     // run inside each waitMessage, when set
    int messageBoxAnswer;     // what messageBox answers (IDYES, IDNO, ...)
    bool classRegistrationFails;
    bool windowCreationFails;
    const char* endRequest;   // what endRequest answers: null, or what asked
    std::uint32_t clock;      // what timeGetTime answers
    std::uint32_t clockStep;  // added to the clock after each reading
    int timerPeriodDepth;     // timeBeginPeriod minus timeEndPeriod calls
    int sleepCount;           // sleepUntilNear calls, and the last one's arguments
    std::uint32_t sleptSince, sleptPeriod;
    WindowClass registeredClass;  // what registerWindowClass was given last
    // What createWindow was asked for last.
    const char* createdClassName;
    const char* createdTitle;
    std::uint32_t createdStyle;
    int createdX, createdY, createdWidth, createdHeight;
    bool createdFullScreen;
};

extern ScriptedPlatform scripted;

// Puts everything back to its first state: nothing held, cursor at
// (400, 300), no messages, no window, clock at 0 stepping by 0.
void resetScriptedPlatform();
// Queues a message for the window; the pump hands it out in order.
void postScriptedMessage(WindowHandle window, unsigned message);
// The window that createWindow made, NoWindow before.
WindowHandle scriptedWindow();
// The message boxes shown so far, newest last ("caption|text").
int scriptedMessageBoxCount();
const char* scriptedMessageBox(int index);
