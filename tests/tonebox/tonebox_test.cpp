// The sound library through SDL's disk audio driver: what is played shows
// up in the mix at the asked level, plays add up, and every call that cannot
// work leaves the output silent.
#include "tonebox/tonebox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "tests/tonebox/disk_capture.h"

namespace {

std::string currentTestName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

class ToneboxTest : public testing::Test {
protected:
    void SetUp() override { capture = startDiskCapture(currentTestName()); }
    void TearDown() override
    {
        DSend();
        for (const std::string& file : files) std::remove(file.c_str());
        std::remove(capture.path.c_str());
    }

    std::string fixture(const char* name, std::int16_t level, double seconds)
    {
        std::string path = writeLevelFixture(currentTestName() + "_" + name, level, seconds);
        EXPECT_FALSE(path.empty()) << "cannot write fixture " << name;
        files.push_back(path);
        return path;
    }

    // Lets `seconds` of mix reach the file, closes audio and returns it.
    std::vector<std::int16_t> record(double seconds)
    {
        EXPECT_TRUE(captureMore(capture, seconds)) << "the disk audio driver stopped writing";
        DSend();
        return finishCapture(capture);
    }

    DiskCapture capture;
    std::vector<std::string> files;
};

// Fixtures hold a constant level: a play's level and length can be read off
// the output sample by sample.
constexpr std::int16_t Level = 6000;
constexpr double FixtureSeconds = 0.1;
constexpr long FixtureSamples = 2 * static_cast<long>(FixtureSeconds * CaptureRate);

struct VolumeCase {
    int volume;
    int expectedLevel;
};

void PrintTo(const VolumeCase& c, std::ostream* out) { *out << "volume " << c.volume; }

class ToneboxVolume : public ToneboxTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(ToneboxVolume, PlayedSlotAppearsWholeAtItsLinearLevel)
{
    const VolumeCase& c = GetParam();
    const std::string sound = fixture("level", Level, FixtureSeconds);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(sound.c_str(), 0), 1);
    EXPECT_EQ(DSplay(0, c.volume), 1);
    const std::vector<std::int16_t> out = record(0.3);

    EXPECT_EQ(peakOf(out), c.expectedLevel);
    // Every sample of the sound, left and right, and nothing else.
    EXPECT_EQ(countEqual(out, c.expectedLevel), FixtureSamples);
    EXPECT_EQ(countEqual(out, 0), static_cast<long>(out.size()) - FixtureSamples);
}

// 100 is full level and the scale is linear: 50 is half the amplitude of
// 100; values above 100 are held at 100.
INSTANTIATE_TEST_SUITE_P(Volumes, ToneboxVolume,
                         testing::Values(VolumeCase{100, Level}, VolumeCase{50, Level / 2}, VolumeCase{25, Level / 4},
                                         VolumeCase{150, Level}),
                         [](const testing::TestParamInfo<VolumeCase>& info) {
                             return "Volume" + std::to_string(info.param.volume);
                         });

TEST_F(ToneboxTest, PlaysOverlapAndAddUp)
{
    const std::string loud = fixture("loud", Level, 0.2);
    const std::string soft = fixture("soft", 2000, 0.2);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(loud.c_str(), 0), 1);
    ASSERT_EQ(DSload(soft.c_str(), 1), 1);
    EXPECT_EQ(DSplay(0, 100), 1);
    EXPECT_EQ(DSplay(0, 100), 1);
    EXPECT_EQ(DSplay(1, 100), 1);
    const std::vector<std::int16_t> out = record(0.4);

    // Started at most a buffer apart, the three sound together for most of
    // their length.
    EXPECT_EQ(peakOf(out), 2 * Level + 2000);
    EXPECT_GT(countEqual(out, 2 * Level + 2000), FixtureSamples);
}

TEST_F(ToneboxTest, WithEveryChannelBusyTheOldestPlayGivesWay)
{
    const std::string first = fixture("first", 1000, 1.0);
    const std::string later = fixture("later", 100, 1.0);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(first.c_str(), 0), 1);
    ASSERT_EQ(DSload(later.c_str(), 1), 1);
    EXPECT_EQ(DSplay(0, 100), 1);
    for (int i = 0; i < TONEBOX_PLAY_CHANNELS; ++i) EXPECT_EQ(DSplay(1, 100), 1) << i;
    const std::vector<std::int16_t> out = record(1.3);

    // Half a second in, the first play is gone and all the later ones sound
    // (dropping the newest instead would leave 1000 + 15 * 100).
    const long start = firstSound(out);
    ASSERT_GE(start, 0);
    const long middle = start + CaptureRate;  // 0.5 s of stereo samples
    ASSERT_LT(middle, static_cast<long>(out.size()));
    EXPECT_EQ(out[middle], TONEBOX_PLAY_CHANNELS * 100);
}

TEST_F(ToneboxTest, LoopedSlotRepeatsUntilStopped)
{
    const double passSeconds = 0.05;
    const long onePass = 2 * static_cast<long>(passSeconds * CaptureRate);
    const std::string sound = fixture("loop", Level, passSeconds);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSloadL(sound.c_str(), 2), 1);
    EXPECT_EQ(DSloopOPE(2, 1), 1);
    EXPECT_EQ(DSloopOPE(2, 1), 1);  // already looping: goes on, not doubled
    ASSERT_TRUE(captureMore(capture, 0.4));
    EXPECT_EQ(DSloopOPE(2, 0), 1);
    const long stoppedAt = capturedBytes(capture) / 2;
    const std::vector<std::int16_t> out = record(0.2);

    EXPECT_EQ(peakOf(out), Level);
    // 0.4 s of looping: several passes of the 50 ms sound.
    EXPECT_GT(countEqual(out, Level), 4 * onePass);
    // Silent soon after the stop. The file trails the mix by the writer's
    // stdio buffer (4 KB, 2048 samples) and one audio buffer (512 samples);
    // 8192 samples on is well past both.
    const long quietFrom = stoppedAt + 8192;
    ASSERT_LT(quietFrom, static_cast<long>(out.size()));
    EXPECT_EQ(peakOf(std::vector<std::int16_t>(out.begin() + quietFrom, out.end())), 0);
}

// Calls that must play nothing: each case runs on open audio, and the whole
// output must stay silent.
struct SilentCase {
    const char* name;
    std::function<void(const std::string& good, const std::string& folder)> calls;
};

void PrintTo(const SilentCase& c, std::ostream* out) { *out << c.name; }

class ToneboxSilent : public ToneboxTest, public testing::WithParamInterface<SilentCase> {};

TEST_P(ToneboxSilent, PlaysNothing)
{
    const std::string good = fixture("good", Level, FixtureSeconds);
    ASSERT_EQ(DSinit(nullptr), 1);
    GetParam().calls(good, tempPath(currentTestName()));
    const std::vector<std::int16_t> out = record(0.25);
    ASSERT_GT(out.size(), 0u);
    EXPECT_EQ(peakOf(out), 0);
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

const SilentCase silentCases[] = {
    {"SlotOutOfRange",
     [](const std::string& good, const std::string&) {
         for (int slot : {-1, TONEBOX_SLOTS, INT_MIN, INT_MAX}) {
             EXPECT_EQ(DSload(good.c_str(), slot), 0) << slot;
             EXPECT_EQ(DSplay(slot, 100), 0) << slot;
             EXPECT_EQ(DSloadL(good.c_str(), slot), 0) << slot;
             EXPECT_EQ(DSloopOPE(slot, 1), 0) << slot;
         }
     }},
    {"EmptySlot", [](const std::string&, const std::string&) { EXPECT_EQ(DSplay(3, 100), 0); }},
    {"MissingFile",
     [](const std::string&, const std::string& folder) {
         EXPECT_EQ(DSload((folder + "_absent.wav").c_str(), 0), 0);
         EXPECT_EQ(DSplay(0, 100), 0);
     }},
    {"NullPath",
     [](const std::string&, const std::string&) {
         EXPECT_EQ(DSload(nullptr, 0), 0);
         EXPECT_EQ(DSloadL(nullptr, 0), 0);
         EXPECT_EQ(DSplay(0, 100), 0);
     }},
    {"GarbageAndEmptyFiles",
     [](const std::string&, const std::string& folder) {
         const std::string garbage = folder + "_garbage.wav";
         const std::string empty = folder + "_empty.wav";
         std::string noise;
         for (unsigned i = 0, x = 7; i < 3000; ++i, x = x * 1103515245u + 12345u) noise += char(x >> 24);
         writeBytes(garbage, "RIFF\xff\xff\xff\x7fWAVEfmt " + noise);
         writeBytes(empty, "");
         EXPECT_EQ(DSload(garbage.c_str(), 0), 0);
         EXPECT_EQ(DSload(empty.c_str(), 1), 0);
         EXPECT_EQ(DSplay(0, 100), 0);
         EXPECT_EQ(DSplay(1, 100), 0);
         std::remove(garbage.c_str());
         std::remove(empty.c_str());
     }},
    {"ChunkLargerThanTheFile",
     [](const std::string& good, const std::string& folder) {
         // A sound whose data chunk claims 4 GB: refused before the mixer
         // allocates what the header asks for.
         std::FILE* in = std::fopen(good.c_str(), "rb");
         ASSERT_NE(in, nullptr);
         std::string bytes;
         for (int c; (c = std::fgetc(in)) != EOF;) bytes += char(c);
         std::fclose(in);
         const std::size_t data = bytes.find("data");
         ASSERT_NE(data, std::string::npos);
         bytes.replace(data + 4, 4, "\xf0\xff\xff\xff");
         const std::string huge = folder + "_huge.wav";
         writeBytes(huge, bytes);
         EXPECT_EQ(DSload(huge.c_str(), 0), 0);
         EXPECT_EQ(DSplay(0, 100), 0);
         std::remove(huge.c_str());
     }},
    {"FailedReloadEmptiesTheSlot",
     [](const std::string& good, const std::string& folder) {
         EXPECT_EQ(DSload(good.c_str(), 0), 1);
         EXPECT_EQ(DSload((folder + "_absent.wav").c_str(), 0), 0);
         EXPECT_EQ(DSplay(0, 100), 0);
     }},
    {"VolumeZeroOrBelow",
     [](const std::string& good, const std::string&) {
         EXPECT_EQ(DSload(good.c_str(), 0), 1);
         EXPECT_EQ(DSplay(0, 0), 0);
         EXPECT_EQ(DSplay(0, -20), 0);
         EXPECT_EQ(DSplay(0, INT_MIN), 0);
     }},
    {"TablesAreApart",
     [](const std::string& good, const std::string&) {
         EXPECT_EQ(DSload(good.c_str(), 0), 1);
         EXPECT_EQ(DSloopOPE(0, 1), 0);  // slot 0 of the looped table is empty
         EXPECT_EQ(DSloadL(good.c_str(), 1), 1);
         EXPECT_EQ(DSplay(1, 100), 0);   // and slot 1 of the plain one
         EXPECT_EQ(DSloopOPE(1, 2), 0);  // no such operation
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToneboxSilent, testing::ValuesIn(silentCases),
                         [](const testing::TestParamInfo<SilentCase>& info) { return info.param.name; });

TEST_F(ToneboxTest, CallsBeforeInitDoNothingAndAreNotKept)
{
    const std::string sound = fixture("early", Level, FixtureSeconds);
    EXPECT_EQ(DSver(), TONEBOX_VERSION);
    EXPECT_EQ(DSload(sound.c_str(), 0), 0);
    EXPECT_EQ(DSloadL(sound.c_str(), 0), 0);
    EXPECT_EQ(DSplay(0, 100), 0);
    EXPECT_EQ(DSloopOPE(0, 1), 0);
    EXPECT_EQ(DSend(), 1);
    ASSERT_EQ(DSinit(nullptr), 1);
    EXPECT_EQ(DSplay(0, 100), 0);
    EXPECT_EQ(peakOf(record(0.25)), 0);
}

TEST_F(ToneboxTest, InitTwiceEndTwiceAndReopen)
{
    const std::string sound = fixture("again", Level, FixtureSeconds);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(sound.c_str(), 0), 1);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(DSplay(0, 100), 0);  // closed, and the slots went with it
    finishCapture(capture);

    // A new session starts empty and plays normally.
    capture = startDiskCapture(currentTestName() + "_reopened");
    ASSERT_EQ(DSinit(nullptr), 1);
    EXPECT_EQ(DSplay(0, 100), 0);
    ASSERT_EQ(DSload(sound.c_str(), 0), 1);
    EXPECT_EQ(DSplay(0, 50), 1);
    const std::vector<std::int16_t> out = record(0.3);
    EXPECT_EQ(peakOf(out), Level / 2);
    EXPECT_EQ(countEqual(out, Level / 2), FixtureSamples);
}

TEST_F(ToneboxTest, OwnsTheAudioSubsystemOnly)
{
    // The game holds SDL for its window and events, and may hold audio too.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(DSinit(nullptr), 1);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_EVENTS), Uint32(SDL_INIT_TIMER | SDL_INIT_EVENTS));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(DSinit(nullptr), 1);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), Uint32(SDL_INIT_AUDIO));
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
}

// No audio: a driver that does not exist, or a device that will not open
// (the disk driver's file in a folder that is not there).
struct NoDeviceCase {
    const char* name;
    void (*breakAudio)(const std::string& folder);
};

void PrintTo(const NoDeviceCase& c, std::ostream* out) { *out << c.name; }

class ToneboxNoDevice : public ToneboxTest, public testing::WithParamInterface<NoDeviceCase> {};

TEST_P(ToneboxNoDevice, EveryCallIsSilentAndSdlAudioIsLeftClosed)
{
    const std::string sound = fixture("nodevice", Level, FixtureSeconds);
    GetParam().breakAudio(tempPath(currentTestName()));
    EXPECT_EQ(DSinit(nullptr), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(DSload(sound.c_str(), 0), 0);
    EXPECT_EQ(DSplay(0, 100), 0);
    EXPECT_EQ(DSloadL(sound.c_str(), 0), 0);
    EXPECT_EQ(DSloopOPE(0, 1), 0);
    EXPECT_EQ(DSinit(nullptr), 0);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(DSver(), TONEBOX_VERSION);
    EXPECT_EQ(capturedBytes(capture), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToneboxNoDevice,
                         testing::Values(NoDeviceCase{"NoSuchDriver",
                                                      [](const std::string&) {
                                                          setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
                                                      }},
                                         NoDeviceCase{"DeviceWillNotOpen",
                                                      [](const std::string& folder) {
                                                          const std::string file = folder + "_absent/out.raw";
                                                          setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
                                                      }}),
                         [](const testing::TestParamInfo<NoDeviceCase>& info) { return info.param.name; });

TEST_F(ToneboxTest, SurvivesTheGameQuittingSdlFirst)
{
    // A game that quits SDL as a whole before DSend pulls the device from
    // under the mixer; later calls must still be harmless.
    const std::string sound = fixture("quit", Level, FixtureSeconds);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(sound.c_str(), 0), 1);
    SDL_Quit();
    DSplay(0, 100);
    EXPECT_EQ(DSend(), 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    finishCapture(capture);

    capture = startDiskCapture(currentTestName() + "_again");
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(sound.c_str(), 0), 1);
    EXPECT_EQ(DSplay(0, 100), 1);
    EXPECT_EQ(countEqual(record(0.3), Level), FixtureSamples);
}

TEST_F(ToneboxTest, GameSoundsLoadAndPlay)
{
    ASSERT_EQ(DSinit(nullptr), 1);
    ASSERT_EQ(DSload(VANTAR_DATA_DIR "/kako.wav", 0), 1);
    ASSERT_EQ(DSload(VANTAR_DATA_DIR "/kago.wav", 1), 1);
    EXPECT_EQ(DSplay(0, 100), 1);
    EXPECT_EQ(DSplay(1, 100), 1);
    const std::vector<std::int16_t> out = record(0.8);
    EXPECT_GT(peakOf(out), 16000);
}

}  // namespace
