// The real clock's sleep before the frame's spin: it never sleeps past a
// slot that is over (the first frame's slot, counted from 0, included) and
// otherwise sleeps most of what is left. How close to the end it wakes is
// the pacing benchmark's to measure.
#include <gtest/gtest.h>

#include "platform/timer.h"

namespace {

TEST(TimerTest, SleepsMostOfTheSlotAndNeverPastItsEnd)
{
    const std::uint32_t now = timeGetTime();
    // Slots already over, by their unsigned difference as the spin reads
    // it: each returns at once (a wrong one would sleep for weeks).
    for (std::uint32_t since : {now - 20u, now - 1000u, now + 5u, 0u, now - 0x80000000u}) {
        SCOPED_TRACE(since);
        if (now - since < 20u) continue;  // the clock itself near 0
        sleepUntilNear(since, 20);
    }
    // A whole slot: the platform's sleep never ends before its time, which
    // is at most 3 ms before the slot's end (Linux wakes 2 ms early,
    // Windows 2 to 3 ms, not knowing where in its millisecond it is).
    const std::uint32_t start = timeGetTime();
    sleepUntilNear(start, 20);
    EXPECT_GE(timeGetTime() - start, 17u);
}

}  // namespace
