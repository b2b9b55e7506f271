// The game's binding with a library that lacks DSload, DSloadL, DSloopOPE
// and DSend: what resolved is called, the rest does nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/dynamic_library.h"
#include "sound/sound_effects.h"

namespace {

TEST(SoundBinding, MissingEntryPointsAreSkipped)
{
    ASSERT_TRUE(loadSoundLibrary());
    EXPECT_NE(soundLibrary.DSinit, nullptr);
    EXPECT_NE(soundLibrary.DSplay, nullptr);
    EXPECT_NE(soundLibrary.DSver, nullptr);
    EXPECT_EQ(soundLibrary.DSload, nullptr);
    EXPECT_EQ(soundLibrary.DSloadL, nullptr);
    EXPECT_EQ(soundLibrary.DSloopOPE, nullptr);
    EXPECT_EQ(soundLibrary.DSend, nullptr);
    auto callLog = reinterpret_cast<const char* (*)()>(getProcAddress(soundLibrary.handle, "partialCallLog"));
    ASSERT_NE(callLog, nullptr);

    // The game's start-up, a few contacts, a goal and the shut-down.
    // Its sound opened, but without DSload no wave file is ever read, so
    // start-up has none to name as unreadable.
    EXPECT_FALSE(DSinit(0));
    EXPECT_FALSE(DSload("./data/kako.wav", SoundHit));
    EXPECT_FALSE(DSload("./data/kago.wav", SoundGoal));
    playImpact(0.2f);   // n = 60
    playImpact(0.1f);   // n = 30
    playImpact(0.03f);  // n = 9: silent
    DSplay(SoundGoal, 100);
    DSend();
    EXPECT_EQ(std::string(callLog()), "init;play 0 100;play 0 80;play 1 100;");
    freeSoundLibrary();
}

}  // namespace
