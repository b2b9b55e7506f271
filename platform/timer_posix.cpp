// The millisecond clock of the real game: the monotonic clock, which never
// jumps with the calendar, cut to 32 bits so that it wraps like the
// multimedia timer it stands in for.
#include <cerrno>
#include <ctime>

#include "platform/timer.h"

namespace {

// The resolution requests still open; Linux clocks are fine-grained
// already, so there is nothing more to do with them.
unsigned openPeriods = 0;

constexpr unsigned NoError = 0;
constexpr unsigned CannotDo = 97;

constexpr std::uint64_t NanosecondsPerMillisecond = 1000000u;
// How early the sleep ends: a thread that sleeps on the monotonic clock
// wakes within some tens of microseconds, but on a loaded desktop the
// scheduler may take a millisecond and more to run it (the benchmark's two
// processors shared with other work: 1 ms kept no more frames on time than
// a whole-slot spin did, 2 ms as many or more); the spin does the rest.
constexpr std::uint64_t WakeEarly = 2000000u;  // ns

std::uint64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

std::uint32_t timeGetTime() { return static_cast<std::uint32_t>(monotonicNanoseconds() / NanosecondsPerMillisecond); }

void sleepUntilNear(std::uint32_t since, std::uint32_t period)
{
    const std::uint64_t now = monotonicNanoseconds();
    const std::uint32_t elapsed = static_cast<std::uint32_t>(now / NanosecondsPerMillisecond) - since;
    if (elapsed >= period) return;
    // The clock reads since + period from the start of that millisecond on:
    // the same clock as timeGetTime, so the moment is known to the
    // nanosecond.
    const std::uint64_t slotEnd = (now / NanosecondsPerMillisecond + (period - elapsed)) * NanosecondsPerMillisecond;
    const std::uint64_t wake = slotEnd - WakeEarly;
    if (wake <= now) return;
    const timespec until{static_cast<time_t>(wake / 1000000000u), static_cast<long>(wake % 1000000000u)};
    // A signal (the game's end requests) cuts the sleep short: sleep on, at
    // most the rest of this slot.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

unsigned timeBeginPeriod(unsigned milliseconds)
{
    if (milliseconds == 0) return CannotDo;
    ++openPeriods;
    return NoError;
}

unsigned timeEndPeriod(unsigned milliseconds)
{
    if (milliseconds == 0 || openPeriods == 0) return CannotDo;
    --openPeriods;
    return NoError;
}
