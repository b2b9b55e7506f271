// The main loop on the scripted window system and clock: the window it asks
// for, the start-up and shut-down orders, the passes and ticks, the 20 ms
// pacing across the wrap of the millisecond count, and how each run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "game/game_state.h"
#include "platform/scripted_platform.h"
#include "platform/virtual_keys.h"
#include "tests/app/main_loop_fixture.h"
#include "tests/app/shell_fakes.h"

namespace {

using Calls = std::vector<std::string>;

TEST_F(MainLoopTest, AsksForTheGameWindowInEitherScreenMode)
{
    struct Case {
        int fullScreen;
        int width, height;  // outer size: the scripted frame is 3 px, the caption 19 px
    };
    for (Case c : {Case{0, 806, 625}, Case{1, 800, 600}}) {
        SCOPED_TRACE(c.fullScreen);
        SetUp();
        fullScreen = c.fullScreen;
        ASSERT_TRUE(createGameWindow(nullptr, 10));
        EXPECT_STREQ(scripted.registeredClass.className, "template");
        EXPECT_EQ(scripted.registeredClass.size, 48u);
        EXPECT_EQ(scripted.registeredClass.procedure, &handleWindowMessage);
        EXPECT_EQ(scripted.registeredClass.largeIcon, IDI_APPLICATION);
        EXPECT_EQ(scripted.registeredClass.smallIcon, IDI_WINLOGO);
        EXPECT_STREQ(scripted.createdClassName, "template");
        EXPECT_STREQ(scripted.createdTitle, "vantar");
        EXPECT_EQ(scripted.createdStyle, 0x00CA0000u);
        EXPECT_EQ(scripted.createdX, 0);
        EXPECT_EQ(scripted.createdY, 0);
        EXPECT_EQ(scripted.createdWidth, c.width);
        EXPECT_EQ(scripted.createdHeight, c.height);
        EXPECT_EQ(scripted.createdFullScreen, c.fullScreen == 1);
        EXPECT_NE(gameWindow, NoWindow);
        EXPECT_EQ(gameWindow, scriptedWindow());
        EXPECT_EQ(scripted.foreground, gameWindow);  // shown
    }
}

TEST_F(MainLoopTest, StartUpMakesEverythingInOrderThenHidesAndCentresTheCursor)
{
    ASSERT_TRUE(createGameWindow(nullptr, 10));
    scripted.cursorX = 17;
    scripted.cursorY = 4;
    gameState.phase = Play;
    ASSERT_TRUE(startUp());
    const std::string window = std::to_string(gameWindow);
    EXPECT_EQ(shellFakes.calls, (Calls{
                                    "initGraphics | t0 c0",
                                    "loadMesh ./data/field.x 0 | t0 c0",
                                    "loadMesh ./data/racket.x 1 | t0 c0",
                                    "loadMesh ./data/disk.x 2 | t0 c0",
                                    "createGameFont 0 20 | t0 c0",
                                    "createGameFont 1 60 | t0 c0",
                                    "loadSoundLibrary | t0 c0",
                                    "DSinit " + window + " | t0 c0",
                                    "DSload ./data/kako.wav 0 | t0 c0",
                                    "DSload ./data/kago.wav 1 | t0 c0",
                                }));
    EXPECT_EQ(scripted.timerPeriodDepth, 1);
    EXPECT_EQ(scripted.cursorShowCount, -1);
    EXPECT_EQ(scripted.cursorX, 400);
    EXPECT_EQ(scripted.cursorY, 300);
    EXPECT_EQ(gameState.phase, Title);
    EXPECT_EQ(gameState.cameraPitch, 0.17453289f);
    EXPECT_EQ(gameState.cameraDistance, 3.0f);
}

TEST_F(MainLoopTest, StartUpNamesEachDataFileItGoesOnWithout)
{
    struct Case {
        const char* name;
        std::vector<std::string> unreadable;
        bool soundPlays;
        const char* said;
    };
    const Case cases[] = {
        {"everything read", {}, true, ""},
        {"a texture, a mesh, the font and a sound",
         {"./data/racket.x", "./data/kago.wav", "./data/field.bmp", "./data/fonts/test.ttf"},
         true,
         "vantar: cannot read data/field.bmp: the table is drawn without its texture\n"
         "vantar: cannot read data/racket.x: the rackets stay invisible\n"
         "vantar: cannot read data/fonts/test.ttf: the texts stay invisible\n"
         "vantar: cannot read data/kago.wav: the goals make no sound\n"},
        // Without sound the wave files are never read: nothing to tell.
        {"silent anyway",
         {"./data/kako.wav", "./data/ground.bmp"},
         false,
         "vantar: cannot read data/ground.bmp: the ground is drawn without its texture\n"},
    };
    // Where standard error is not seen, the same lines once more, together.
    static std::vector<std::string> shown;
    setUnreadableDataListener([](const char* lines) { shown.push_back(lines); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        shown.clear();
        shellFakes.unreadable = c.unreadable;
        shellFakes.soundPlays = c.soundPlays;
        ASSERT_TRUE(createGameWindow(nullptr, 10));
        ::testing::internal::CaptureStderr();
        const bool started = startUp();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        std::string lines = c.said;
        for (std::size_t at; (at = lines.find("vantar: ")) != std::string::npos;) lines.erase(at, 8);
        EXPECT_EQ(shown, lines.empty() ? std::vector<std::string>{} : std::vector<std::string>{lines});
        EXPECT_TRUE(started) << "the game goes on";
        EXPECT_EQ(gameState.phase, Title);
    }
    setUnreadableDataListener(nullptr);
}

TEST_F(MainLoopTest, FailedGraphicsStartUpReleasesGraphicsAndTouchesNothingElse)
{
    ASSERT_TRUE(createGameWindow(nullptr, 10));
    shellFakes.initGraphicsResult = 0;
    EXPECT_FALSE(startUp());
    EXPECT_EQ(shellFakes.calls, (Calls{"initGraphics | t0 c0", "releaseGraphics | t0 c0"}));
    EXPECT_EQ(scripted.timerPeriodDepth, 0);
    EXPECT_EQ(scripted.cursorShowCount, 0);
}

TEST_F(MainLoopTest, ShutDownShowsTheCursorRestoresTheTimerThenReleasesInOrder)
{
    startGame();
    shutDown();
    EXPECT_EQ(shellFakes.calls, (Calls{
                                    "releaseFont 0 | t0 c0",
                                    "releaseFont 1 | t0 c0",
                                    "releaseMeshes | t0 c0",
                                    "DSend | t0 c0",
                                    "freeSoundLibrary | t0 c0",
                                    "releaseGraphics | t0 c0",
                                }));
}

TEST_F(MainLoopTest, FirstTickDoesNotWaitAndPublishesOneFramePerSecond)
{
    startGame();
    tickFrame();
    // One reading ends the wait at once, the next one is the frame time;
    // the meter's window (which began at 0) is over at the third.
    EXPECT_EQ(frameClock.lastFrameTime, 100001u);
    EXPECT_EQ(speedMeter.framesPerSecond, 1);
    EXPECT_EQ(speedMeter.frameCount, 0);
    EXPECT_EQ(speedMeter.windowStart, 100003u);
    EXPECT_EQ(shellFakes.framesRendered, 1);

    // The second tick waits out its 20 ms and counts into the new window.
    tickFrame();
    EXPECT_EQ(frameClock.lastFrameTime, 100001u + 21u);
    EXPECT_EQ(speedMeter.framesPerSecond, 1);
    EXPECT_EQ(speedMeter.frameCount, 1);
    EXPECT_EQ(speedMeter.windowStart, 100003u);
}

TEST_F(MainLoopTest, FrameSlotIsTwentyMillisecondsAcrossTheWrap)
{
    struct Case {
        std::uint32_t lastFrame, clock;   // clock: the first reading of the wait
        std::uint32_t expectedLastFrame;  // the reading after the one that ended it
    };
    const Case cases[] = {
        {1000u, 1000u, 1021u},             // a whole slot to wait
        {1000u, 1015u, 1021u},             // part of one
        {1000u, 1020u, 1021u},             // just over: no wait
        {0xFFFFFFF0u, 0xFFFFFFF0u, 0x5u},  // the slot ends past the wrap
        {0xFFFFFFFFu, 0x10u, 0x14u},       // 17 ms already gone across it
        {0u, 0x12345678u, 0x12345679u},    // the first frame of a run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastFrame);
        frameClock.lastFrameTime = c.lastFrame;
        scripted.clock = c.clock;
        waitFrameSlot();
        EXPECT_EQ(frameClock.lastFrameTime, c.expectedLastFrame);
        EXPECT_EQ(scripted.clock, c.expectedLastFrame + 1u);  // nothing read after
    }
}

// The sleep comes before the spin and is told the slot; the reference wait
// spins alone. Either way the wait ends on the same reading.
TEST_F(MainLoopTest, FrameWaitSleepsBeforeItsSpinUnlessAskedToSpinAlone)
{
    for (bool spinOnly : {false, true}) {
        SCOPED_TRACE(spinOnly);
        SetUp();
        frameClock = FrameClock{1000u, spinOnly};
        scripted.clock = 1005u;
        waitFrameSlot();
        EXPECT_EQ(frameClock.lastFrameTime, 1021u);
        EXPECT_EQ(scripted.sleepCount, spinOnly ? 0 : 1);
        if (!spinOnly) {
            EXPECT_EQ(scripted.sleptSince, 1000u);
            EXPECT_EQ(scripted.sleptPeriod, 20u);
        }
    }
}

TEST_F(MainLoopTest, MeterPublishesEachWholeSecondAcrossTheWrap)
{
    struct Case {
        std::uint32_t windowStart, clock;
        std::int32_t frameCount;
        bool publishes;
    };
    const Case cases[] = {
        {5000u, 5999u, 49, false},
        {5000u, 6000u, 49, true},
        {0xFFFFFF00u, 0x2E7u, 10, false},  // 999 ms across the wrap
        {0xFFFFFF00u, 0x2E8u, 10, true},   // 1000 ms across it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        speedMeter = SpeedMeter{c.frameCount, c.windowStart, 7};
        scripted.clock = c.clock;
        countFrame();
        if (c.publishes) {
            EXPECT_EQ(speedMeter.framesPerSecond, c.frameCount + 1);
            EXPECT_EQ(speedMeter.frameCount, 0);
            EXPECT_EQ(speedMeter.windowStart, c.clock + 1u);
        } else {
            EXPECT_EQ(speedMeter.framesPerSecond, 7);
            EXPECT_EQ(speedMeter.frameCount, c.frameCount + 1);
            EXPECT_EQ(speedMeter.windowStart, c.windowStart);
        }
    }
}

TEST_F(MainLoopTest, EscapeCompletesItsTickThenEndsTheLoop)
{
    startGame();
    holdKey(VK_ESCAPE);
    holdKey(VK_LBUTTON);  // the same tick still runs the title's start
    scripted.cursorX = 480;
    runMainLoop();
    EXPECT_EQ(running, 0);
    EXPECT_EQ(shellFakes.framesRendered, 1);
    EXPECT_EQ(gameState.phase, Start);
    EXPECT_EQ(scripted.cursorX, 400);
    EXPECT_EQ(scripted.cursorY, 300);
    EXPECT_EQ(speedMeter.framesPerSecond, 1);
    // In front the loop never waits, and the tick's picture is the window's.
    EXPECT_EQ(scripted.waitCount, 0);
    EXPECT_FALSE(scripted.updatePending);
}

TEST_F(MainLoopTest, ClosingTheWindowEndsTheLoopWithNoFurtherTick)
{
    startGame();
    // Closed in the first pass: its other two peeks still take a message
    // each, the fourth one waits.
    postScriptedMessage(gameWindow, WM_ACTIVATE);
    postScriptedMessage(gameWindow, WM_CLOSE);
    postScriptedMessage(gameWindow, WM_ACTIVATE);
    postScriptedMessage(gameWindow, WM_ACTIVATE);
    runMainLoop();
    EXPECT_EQ(running, 0);
    EXPECT_EQ(shellFakes.framesRendered, 0);
    EXPECT_EQ(scriptedWindow(), NoWindow);
    WindowMessage left{};
    EXPECT_TRUE(peekMessage(&left, gameWindow));
    EXPECT_FALSE(peekMessage(&left, gameWindow));
}

TEST_F(MainLoopTest, EachPassTicksAtMostOnceAndOnlyWithTheWindowInFront)
{
    struct Case {
        bool inFront;
        int expectedWaits;  // the pass that closes the window does not wait
    };
    for (Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.inFront);
        SetUp();
        startGame();
        if (!c.inFront) scripted.foreground = NoWindow;
        // Two passes: three messages, then the fourth and the close.
        for (int i = 0; i < 4; ++i) postScriptedMessage(gameWindow, WM_ACTIVATE);
        postScriptedMessage(gameWindow, WM_CLOSE);
        holdKey(VK_LBUTTON);
        scripted.cursorX = 480;
        runMainLoop();
        // One picture either way: the tick's, or the title as it stands,
        // drawn once for the window that has never shown one.
        EXPECT_EQ(shellFakes.framesRendered, 1);
        EXPECT_EQ(scripted.waitCount, c.expectedWaits);
        // No tick: no keyboard reading, no match started, the cursor not
        // put back, the pacing and the meter untouched.
        EXPECT_EQ(keyboard.currentKeys[VK_LBUTTON], c.inFront ? 0x80 : 0);
        EXPECT_EQ(gameState.phase, c.inFront ? Start : Title);
        EXPECT_EQ(scripted.cursorX, c.inFront ? 400 : 480);
        EXPECT_EQ(frameClock.lastFrameTime != 0, c.inFront);
        EXPECT_EQ(speedMeter.framesPerSecond, c.inFront ? 1 : 0);
    }
}

// What each wait of the background passes saw, and what it changes.
std::vector<int> picturesAtEachWait;
std::vector<float> diskAtEachWait;

void inTheBackgroundForAWhile()
{
    picturesAtEachWait.push_back(shellFakes.framesRendered);
    diskAtEachWait.push_back(gameState.disk.x);
    switch (scripted.waitCount) {
    case 2:  // uncovered
        scripted.updatePending = true;
        break;
    case 5:  // in front again, Escape held
        scripted.foreground = scriptedWindow();
        scripted.keys[VK_ESCAPE] = 0x80;
        break;
    default: break;
    }
}

TEST_F(MainLoopTest, BackgroundPassesWaitAndDrawTheStandingPictureOnlyWhereItIsWanted)
{
    startGame();
    scripted.foreground = NoWindow;
    scripted.duringWait = inTheBackgroundForAWhile;
    picturesAtEachWait.clear();
    diskAtEachWait.clear();
    gameState.phase = Play;
    gameState.disk.vx = 0.01f;  // a sliding disk stands still all the same
    const Disk before = gameState.disk;
    runMainLoop();

    // The never-drawn window at once, the uncovered one once, nothing between.
    EXPECT_EQ(picturesAtEachWait, (std::vector<int>{1, 1, 2, 2, 2}));
    EXPECT_EQ(scripted.waitedFor, 20u);
    EXPECT_EQ(diskAtEachWait, std::vector<float>(5, before.x));
    // Back in front the match goes on from where it stood: one tick (Escape).
    EXPECT_EQ(scripted.waitCount, 5);
    EXPECT_EQ(shellFakes.framesRendered, 3);
    EXPECT_GT(gameState.disk.x, before.x);
    EXPECT_FALSE(scripted.updatePending);
}

TEST_F(MainLoopTest, WindowProcedureHandlesDestroyAndPassesTheRestOn)
{
    startGame();
    running = 1;
    EXPECT_EQ(handleWindowMessage(gameWindow, WM_ACTIVATE, 0, 0), 0);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(scriptedWindow(), gameWindow);
    EXPECT_EQ(handleWindowMessage(gameWindow, WM_DESTROY, 0, 0), 1);
    EXPECT_EQ(running, 0);
}

TEST_F(MainLoopTest, ExitStatusOfEachEnding)
{
    struct Case {
        const char* name;
        bool classFails, windowFails;
        int graphicsResult;
        int expectedStatus;
        Calls expectedBoxes;  // after the prompt
        bool shutDownRuns;
        const char* endRequest;  // came while the prompt stood open
    };
    const Case cases[] = {
        {"normal end", false, false, 1, 0, {}, true, nullptr},
        {"no window class",
         true,
         false,
         1,
         1,
         {"ERROR|no display to open: the game needs a desktop session (X11 or Wayland); set DISPLAY to one, use ssh "
          "-X over ssh, or run xvfb-run vantar for a virtual screen"},
         false,
         nullptr},
        {"no window", false, true, 1, 1, {"ERROR|cannot create the game window"}, false, nullptr},
        {"no graphics", false, false, 0, 1, {}, false, nullptr},  // initGraphics shows its own box
        {"asked to end at the prompt", false, false, 1, 1, {}, false, "SIGHUP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        scripted.classRegistrationFails = c.classFails;
        scripted.windowCreationFails = c.windowFails;
        shellFakes.initGraphicsResult = c.graphicsResult;
        scripted.endRequest = c.endRequest;
        holdKey(VK_ESCAPE);
        ::testing::internal::CaptureStderr();
        int status = WinMain(nullptr, nullptr, "", 10);
        std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.expectedStatus);

        ASSERT_GE(scriptedMessageBoxCount(), 1);
        EXPECT_STREQ(scriptedMessageBox(0), "screen mode|FULL SCREEN ?");
        Calls boxes;
        for (int i = 1; i < scriptedMessageBoxCount(); ++i) boxes.push_back(scriptedMessageBox(i));
        EXPECT_EQ(boxes, c.expectedBoxes);

        // A failure is one line on standard error; a normal end says nothing.
        if (c.expectedStatus == 0) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors.rfind("vantar: ", 0), 0u) << errors;
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        if (c.endRequest) {
            EXPECT_EQ(errors, "vantar: ended by SIGHUP before the screen mode was chosen\n");
            EXPECT_EQ(scripted.createdClassName, nullptr) << "no window after the prompt";
        }
        bool releasedSound = false;
        for (const std::string& call : shellFakes.calls)
            if (call.rfind("DSend", 0) == 0) releasedSound = true;
        EXPECT_EQ(releasedSound, c.shutDownRuns);
    }
}

TEST_F(MainLoopTest, OnlyYesToThePromptIsFullScreen)
{
    struct Case {
        int answer;
        int expectedFullScreen;
    };
    for (Case c : {Case{IDYES, 1}, Case{IDNO, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.answer);
        SetUp();
        scripted.messageBoxAnswer = c.answer;
        holdKey(VK_ESCAPE);
        EXPECT_EQ(WinMain(nullptr, nullptr, "", 10), 0);
        EXPECT_EQ(fullScreen, c.expectedFullScreen);
        EXPECT_EQ(scripted.createdFullScreen, c.expectedFullScreen == 1);
    }
}

}  // namespace
