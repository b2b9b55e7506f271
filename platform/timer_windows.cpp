// The millisecond clock of the Windows game: the multimedia timer itself,
// from winmm. Its resolution request matters here, unlike on Linux: without
// timeBeginPeriod(1) Windows wakes a sleeping thread on its 15.6 ms tick,
// which would shake the 20 ms frame pacing.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

#include "platform/timer.h"

// winmm's own entry points, under names of their own: ours are the game's
// C++ functions of the same names.
extern "C" {
__declspec(dllimport) unsigned long __stdcall winmmTimeGetTime() __asm__("timeGetTime");
__declspec(dllimport) unsigned __stdcall winmmTimeBeginPeriod(unsigned) __asm__("timeBeginPeriod");
__declspec(dllimport) unsigned __stdcall winmmTimeEndPeriod(unsigned) __asm__("timeEndPeriod");
}

namespace {

// Windows 10's high-resolution waitable timer, which wakes within a fraction
// of a millisecond (CREATE_WAITABLE_TIMER_HIGH_RESOLUTION; older systems
// refuse the flag). Made at the first sleep, kept for the run.
constexpr DWORD HighResolution = 0x00000002;
HANDLE sleepTimer = nullptr;
bool sleepTimerTried = false;

constexpr long long HundredNanosecondsPerMillisecond = 10000;

}  // namespace

std::uint32_t timeGetTime() { return static_cast<std::uint32_t>(winmmTimeGetTime()); }

unsigned timeBeginPeriod(unsigned milliseconds) { return winmmTimeBeginPeriod(milliseconds); }

unsigned timeEndPeriod(unsigned milliseconds) { return winmmTimeEndPeriod(milliseconds); }

void sleepUntilNear(std::uint32_t since, std::uint32_t period)
{
    const std::uint32_t elapsed = timeGetTime() - since;
    if (elapsed >= period) return;
    // The reading counts whole milliseconds: up to one more may have
    // passed already, so the sleep is one shorter, and one more shorter for
    // the wake-up itself.
    const long long left = static_cast<long long>(period - elapsed) - 2;
    if (left <= 0) return;
    if (!sleepTimerTried) {
        sleepTimerTried = true;
        sleepTimer = CreateWaitableTimerExW(nullptr, nullptr, HighResolution, TIMER_ALL_ACCESS);
    }
    if (sleepTimer) {
        LARGE_INTEGER due;
        due.QuadPart = -left * HundredNanosecondsPerMillisecond;  // negative: from now
        if (SetWaitableTimer(sleepTimer, &due, 0, nullptr, nullptr, FALSE)) {
            WaitForSingleObject(sleepTimer, INFINITE);
            return;
        }
    }
    // Without it, Sleep wakes on the 1 ms tick timeBeginPeriod(1) asked
    // for, up to a tick late.
    if (left > 1) Sleep(static_cast<DWORD>(left - 1));
}
