// The spine of the program: the screen-mode prompt, the game window, start-up
// and shut-down, and the main loop that paces one frame every 20 ms.
#pragma once
#include <cstdint>

#include "platform/window_system.h"

// Process exit statuses: a normal end is success, every start-up failure
// (no display, no window class, no window, no graphics device, a journal or
// trace that cannot be written) is not; a bad command line or a journal to
// replay that is none is a usage error.
constexpr int ExitNormal = 0;
constexpr int ExitFailure = 1;
constexpr int ExitBadUsage = 2;

// The whole run; returns the process exit status. The previous instance and
// the command line are not used.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// The screen-mode prompt's answer once it is in, for the warm-up thread
// that draws the first frames of both modes while the prompt stands open:
// -1 before, 0 for the window, 1 for full screen.
int screenModeChosen();

// Registers the window class "template" and makes the window "vantar" with an
// 800 x 600 client area. False when either fails.
bool createGameWindow(void* instance, int showCommand);
// Seeds the generator, makes the graphics, meshes, fonts and sounds, raises
// the timer resolution (and reads which frame wait to use), hides and
// centres the cursor, enters the title screen. False when the graphics
// start-up failed.
bool startUp();
// Passes of three message peeks and, while the game window is in front, one
// tick, until `running` is cleared. A pass in the background does not tick:
// it repaints the standing frame where the window has an update region, then
// waits up to 20 ms for the window system.
void runMainLoop();
std::intptr_t handleWindowMessage(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
// One frame: the tick (runTick, app/tick.h), then the drawing, the wait for
// the frame slot and the meter.
void tickFrame();
// Waits until 20 ms have passed since the previous frame: sleeps most of
// the slot and spins on the clock only its last stretch (or all of it, with
// frameClock.spinsWholeSlot), so that the frame begins on the millisecond.
void waitFrameSlot();
// Counts one frame for the frames-per-second meter.
void countFrame();
// Releases everything startUp acquired, in the fixed order.
void shutDown();
// Where the lines that name the data files a start could not read go
// besides standard error, all in one text, once the start is over: the
// Windows game shows them in a box, since a windowed program's standard
// error is seen by no one. Null, the default: nowhere else.
void setUnreadableDataListener(void (*show)(const char* lines));
