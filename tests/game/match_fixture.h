// A fresh match record, keyboard, scripted platform and sound recorder for
// each test.
#pragma once
#include <gtest/gtest.h>

#include "app/input.h"
#include "game/game_state.h"
#include "game/random.h"
#include "platform/scripted_platform.h"
#include "tests/game/sound_recorder.h"

class MatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetScriptedPlatform();
        gameState = GameState{};
        keyboard = KeyboardSnapshot{};
        recordSounds();
        seedRandom(7);
    }
    void TearDown() override { soundLibrary = SoundLibrary{}; }

    static Disk& disk() { return gameState.disk; }
    static Racket& racket(int index) { return gameState.rackets[index]; }
};
