// The millisecond clock of the Windows game: the multimedia timer itself,
// from winmm. Its resolution request matters here, unlike on Linux: without
// timeBeginPeriod(1) Windows wakes a sleeping thread on its 15.6 ms tick,
// which would shake the 20 ms frame pacing.
#include <cstdint>

#include "platform/timer.h"

// winmm's own entry points, under names of their own: ours are the game's
// C++ functions of the same names.
extern "C" {
__declspec(dllimport) unsigned long __stdcall winmmTimeGetTime() __asm__("timeGetTime");
__declspec(dllimport) unsigned __stdcall winmmTimeBeginPeriod(unsigned) __asm__("timeBeginPeriod");
__declspec(dllimport) unsigned __stdcall winmmTimeEndPeriod(unsigned) __asm__("timeEndPeriod");
}

std::uint32_t timeGetTime()
{
    return static_cast<std::uint32_t>(winmmTimeGetTime());
}

unsigned timeBeginPeriod(unsigned milliseconds)
{
    return winmmTimeBeginPeriod(milliseconds);
}

unsigned timeEndPeriod(unsigned milliseconds)
{
    return winmmTimeEndPeriod(milliseconds);
}
