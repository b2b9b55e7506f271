// The game's binding with no libtonebox.so beside the executable: nothing
// resolves and every sound call does nothing.
#include <gtest/gtest.h>

#include "sound/sound_effects.h"

namespace {

TEST(SoundBinding, MissingLibraryLeavesTheGameSilent)
{
    EXPECT_FALSE(loadSoundLibrary());
    EXPECT_EQ(soundLibrary.handle, nullptr);
    EXPECT_EQ(soundLibrary.DSinit, nullptr);
    EXPECT_EQ(soundLibrary.DSplay, nullptr);
    EXPECT_EQ(soundLibrary.DSver, nullptr);
    DSinit(0);
    DSload("./data/kako.wav", SoundHit);
    playImpact(1.0f);
    DSplay(SoundGoal, 100);
    DSend();
    freeSoundLibrary();
    EXPECT_EQ(soundLibrary.handle, nullptr);
}

}  // namespace
