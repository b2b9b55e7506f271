#include "app/tick_pacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

// Runs animation frames at the given clock readings, from a fresh pacer;
// returns the ticks of each.
std::vector<int> ticksAt(std::initializer_list<std::uint32_t> frames)
{
    tickPacer = TickPacer{};
    std::vector<int> ticks;
    for (std::uint32_t now : frames) ticks.push_back(ticksDue(now));
    return ticks;
}

}  // namespace

// The page's frames come when the browser draws; the ticks come every
// 20 ms of the clock all the same.
TEST(TickPacer, TicksFiftyTimesASecondWhateverTheFrameRate)
{
    const struct {
        const char* what;
        std::initializer_list<std::uint32_t> frames;
        std::vector<int> ticks;
    } cases[] = {
        {"the first frame only starts the count", {1000}, {0}},
        {"one frame a tick", {0, 20, 40, 60}, {0, 1, 1, 1}},
        {"60 Hz frames: none when early, the remainder carried", {0, 16, 33, 50, 66, 83, 100}, {0, 0, 1, 1, 1, 1, 1}},
        {"a slow browser: several ticks in one frame", {0, 45, 95, 200, 460}, {0, 2, 2, 6, 13}},
        {"at most half a second for one late frame, the rest not owed", {0, 519, 530, 1200, 1220}, {0, 25, 1, 25, 1}},
        {"the clock's wrap is no jump", {0xFFFFFFF0u, 4, 24}, {0, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ticksAt(c.frames), c.ticks) << c.what;
}

// Over a long run of uneven frames the ticks add up to the time at 20 ms
// each, none lost and none extra.
TEST(TickPacer, NoTickLostOverUnevenFrames)
{
    tickPacer = TickPacer{};
    std::uint32_t now = 5;
    int total = ticksDue(now);
    const std::uint32_t gaps[] = {7, 16, 17, 33, 1, 0, 50, 16, 480};
    for (int round = 0; round < 1000; ++round)
        for (std::uint32_t gap : gaps) total += ticksDue(now += gap);
    EXPECT_EQ(total, static_cast<int>((now - 5) / TickPeriod));
}

// A page out of sight is not called; when it comes back it goes on from
// there and does not run the time away.
TEST(TickPacer, PausedPageDoesNotCatchUp)
{
    tickPacer = TickPacer{};
    ticksDue(0);
    EXPECT_EQ(ticksDue(30), 1);
    pausePacer();
    EXPECT_EQ(ticksDue(60000), 0);
    EXPECT_EQ(ticksDue(60020), 1);
}
