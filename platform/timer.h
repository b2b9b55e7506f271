// The millisecond clock the frame pacing and the speed meter read. The real
// one is the platform's (timer_posix.cpp on Linux and in the browser,
// timer_windows.cpp on Windows), the tests link timer_scripted.cpp.
#pragma once
#include <cstdint>

// Milliseconds since some fixed moment, as an unsigned 32-bit count that
// wraps after 2^32 ms; only differences of readings mean anything.
std::uint32_t timeGetTime();
// Ask for (and give back) a 1 ms resolution of the clock for the whole run.
unsigned timeBeginPeriod(unsigned milliseconds);
unsigned timeEndPeriod(unsigned milliseconds);
// Sleeps until shortly before `period` ms have passed since the reading
// `since` (the unsigned difference, as a wait on timeGetTime counts it;
// nothing when they have already passed): as near the end as the
// platform's sleep wakes on time, so that a spin on timeGetTime after it
// still ends on the very millisecond. The spin then costs a sliver of the
// slot, where spinning all of it kept a processor busy.
void sleepUntilNear(std::uint32_t since, std::uint32_t period);
