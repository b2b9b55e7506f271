// The main loop's world on the scripted window system and clock, put back
// to its first state before each test: the platform, the stand-ins, the
// application's state, the keyboard and the match.
#pragma once
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/input.h"
#include "app/main_loop.h"
#include "game/game_state.h"
#include "platform/scripted_platform.h"
#include "tests/app/shell_fakes.h"

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetScriptedPlatform();
        resetShellFakes();
        running = 0;
        fullScreen = 0;
        gameWindow = NoWindow;
        frameClock = FrameClock{};
        speedMeter = SpeedMeter{};
        keyboard = KeyboardSnapshot{};
        gameState = GameState{};
        // A clock that a busy wait can run down: far from 0, one ms a reading.
        scripted.clock = 100000;
        scripted.clockStep = 1;
    }

    // The window and the start-up of a normal run, the list emptied after.
    void startGame()
    {
        ASSERT_TRUE(createGameWindow(nullptr, 10));
        ASSERT_TRUE(startUp());
        shellFakes.calls.clear();
    }

    void holdKey(int key) { scripted.keys[key] = 0x80; }
};
