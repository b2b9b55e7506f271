// The committed data/kako.wav and data/kago.wav are what the generator
// makes, and they are the sounds the game asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tools/sound_synth.h"
#include "tools/wave_file.h"

namespace {

struct SoundCase {
    const char* file;
    WaveData (*synthesise)();
    double shortest;  // seconds
    double longest;
};

const SoundCase soundCases[] = {
    {"kako.wav", synthesiseHit, 0.03, 0.15},
    {"kago.wav", synthesiseGoal, 0.5, 0.7},
};

// gtest finds this by argument-dependent lookup and names a failing case by its file instead of
// dumping the struct's bytes.
void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.file; }

class GameSound : public testing::TestWithParam<SoundCase> {};

// Fails when the synthesiser changes and the data files are not regenerated with it, or the
// reverse.
TEST_P(GameSound, CommittedFileIsTheGeneratorsOutput)
{
    WaveData committed{};
    ASSERT_TRUE(readWaveFile(std::string(VANTAR_DATA_DIR "/") + GetParam().file, committed));
    const WaveData made = GetParam().synthesise();
    EXPECT_EQ(committed.sampleRate, made.sampleRate);
    EXPECT_EQ(committed.channels, made.channels);
    // Fatal, because the loop below indexes both vectors by the size of one.
    ASSERT_EQ(committed.samples.size(), made.samples.size());
    // A libm that rounds its last bit differently may move a sample by one.
    int largestDifference = 0;
    for (std::size_t i = 0; i < made.samples.size(); ++i)
        largestDifference = std::max(largestDifference, std::abs(committed.samples[i] - made.samples[i]));
    EXPECT_LE(largestDifference, 1);
}

TEST_P(GameSound, IsAShortLoudUnclippedMonoSoundWithoutEdgeClicks)
{
    const WaveData wave = GetParam().synthesise();
    EXPECT_EQ(wave.sampleRate, 44100);
    EXPECT_EQ(wave.channels, 1);
    // Samples equal frames only because the sound is mono; stereo would need halving.
    const double seconds = static_cast<double>(wave.samples.size()) / wave.sampleRate;
    EXPECT_GE(seconds, GetParam().shortest);
    EXPECT_LT(seconds, GetParam().longest);

    int peak = 0;
    for (std::int16_t sample : wave.samples) peak = std::max(peak, std::abs(int(sample)));
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32000);
    // A sound that began or ended away from zero would jump between that level and silence, heard
    // as a click.
    EXPECT_EQ(wave.samples.front(), 0);
    EXPECT_EQ(wave.samples.back(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, GameSound, testing::ValuesIn(soundCases),
                         [](const testing::TestParamInfo<SoundCase>& info) {
                             // Drops the extension, "kako.wav" to "kako", since gtest allows no
                             // dot in a test name.
                             return std::string(info.param.file).substr(0, 4);
                         });

TEST(GameSound, HitIsACrispClick)
{
    // Nine tenths of the click's energy arrive within its first 20 ms.
    const WaveData hit = synthesiseHit();
    // This is 882 samples. The hit must last at least 0.03 s, or 1323 samples, so part of it falls
    // outside the window and the ratio can fail.
    const std::size_t early = 20 * 44100 / 1000;
    double total = 0.0, first = 0.0;
    for (std::size_t i = 0; i < hit.samples.size(); ++i) {
        // Kept in double: a sample near full scale squares to about 1e9, so summing a few would
        // overflow an int.
        const double energy = double(hit.samples[i]) * hit.samples[i];
        total += energy;
        if (i < early) first += energy;
    }
    EXPECT_GT(first, 0.9 * total);
}

}  // namespace
