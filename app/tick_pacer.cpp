#include "app/tick_pacer.h"

TickPacer tickPacer;

int ticksDue(std::uint32_t now)
{
    if (!tickPacer.started) {
        // The first frame after start-up or a pause starts the count.
        tickPacer = TickPacer{true, now, 0};
        return 0;
    }
    // Unsigned difference: the wrap of the clock after 2^32 ms is no jump.
    const std::uint32_t elapsed = now - tickPacer.lastFrame;
    tickPacer.lastFrame = now;
    if (elapsed >= (MostTicksPerFrame + 1) * TickPeriod) {
        tickPacer.owed = 0;
        return MostTicksPerFrame;
    }
    tickPacer.owed += elapsed;
    int ticks = static_cast<int>(tickPacer.owed / TickPeriod);
    if (ticks > MostTicksPerFrame) {
        tickPacer.owed = 0;
        return MostTicksPerFrame;
    }
    tickPacer.owed -= static_cast<std::uint32_t>(ticks) * TickPeriod;
    return ticks;
}

void pausePacer() { tickPacer.started = false; }
