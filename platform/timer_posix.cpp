// The millisecond clock of the real game: the monotonic clock, which never
// jumps with the calendar, cut to 32 bits so that it wraps like the
// multimedia timer it stands in for.
#include <ctime>

#include "platform/timer.h"

namespace {

// The resolution requests still open; Linux clocks are fine-grained
// already, so there is nothing more to do with them.
unsigned openPeriods = 0;

constexpr unsigned NoError = 0;
constexpr unsigned CannotDo = 97;

}  // namespace

std::uint32_t timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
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
