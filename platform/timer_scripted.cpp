// The scripted clock: each reading answers the set time, then moves it on by
// the set step, so a busy wait on it ends after a known number of readings.
#include "platform/scripted_platform.h"
#include "platform/timer.h"

std::uint32_t timeGetTime()
{
    std::uint32_t now = scripted.clock;
    scripted.clock += scripted.clockStep;
    return now;
}

unsigned timeBeginPeriod(unsigned)
{
    ++scripted.timerPeriodDepth;
    return 0;
}

unsigned timeEndPeriod(unsigned)
{
    --scripted.timerPeriodDepth;
    return 0;
}

void sleepUntilNear(std::uint32_t since, std::uint32_t period)
{
    // Reads no clock: a scripted wait counts its readings.
    ++scripted.sleepCount;
    scripted.sleptSince = since;
    scripted.sleptPeriod = period;
}
