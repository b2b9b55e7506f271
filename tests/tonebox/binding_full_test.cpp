// The game's binding with the real libtonebox.so beside the executable.
// (tonebox/tonebox.h cannot come in here: the game's own DSinit and friends
// share the names.)
#include <SDL.h>
#include <gtest/gtest.h>

#include "sound/sound_effects.h"
#include "tests/tonebox/disk_capture.h"

namespace {

TEST(SoundBinding, ResolvesAllSevenNamesOfTheRealLibrary)
{
    ASSERT_TRUE(loadSoundLibrary());
    EXPECT_NE(soundLibrary.DSinit, nullptr);
    EXPECT_NE(soundLibrary.DSload, nullptr);
    EXPECT_NE(soundLibrary.DSloadL, nullptr);
    EXPECT_NE(soundLibrary.DSplay, nullptr);
    EXPECT_NE(soundLibrary.DSloopOPE, nullptr);
    EXPECT_NE(soundLibrary.DSend, nullptr);
    ASSERT_NE(soundLibrary.DSver, nullptr);
    EXPECT_EQ(soundLibrary.DSver(), 100);  // TONEBOX_VERSION
    freeSoundLibrary();
    EXPECT_EQ(soundLibrary.handle, nullptr);
}

TEST(SoundBinding, UnloadingWithAudioOpenClosesIt)
{
    const DiskCapture capture = startDiskCapture("binding_unload");
    ASSERT_TRUE(loadSoundLibrary());
    EXPECT_TRUE(DSinit(0));
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), Uint32(SDL_INIT_AUDIO));
    // What start-up tells a missing wave file by.
    EXPECT_FALSE(DSload(VANTAR_DATA_DIR "/no-such.wav", SoundGoal));
    EXPECT_TRUE(DSload(VANTAR_DATA_DIR "/kako.wav", SoundHit));
    DSplay(SoundHit, 100);
    // No DSend: unloading closes audio first, rather than leaving SDL's
    // audio thread calling into unloaded code (or, on Windows, waiting for
    // that thread under the loader lock).
    freeSoundLibrary();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    finishCapture(capture);
}

}  // namespace
