// The browser's pacing: the page is called once per animation frame, at
// whatever rate the browser draws, and the game still ticks 50 times a
// second of play. The time since the previous frame is added up and paid
// out in 20 ms ticks: several in one frame when the browser is slow, none
// when it is early. A frame late by more than MostTicksPerFrame ticks owes
// no more than those (the game then runs slower than real time, as the
// desktop game does when a frame takes longer than its slot), and a page
// put out of sight (a tab in the background; pausePacer) does not catch up.
#pragma once
#include <cstdint>

constexpr std::uint32_t TickPeriod = 20;  // ms
constexpr int MostTicksPerFrame = 25;     // half a second

struct TickPacer {
    bool started;
    std::uint32_t lastFrame;  // the clock at the previous animation frame
    std::uint32_t owed;       // ms not yet paid out in ticks
};

extern TickPacer tickPacer;

// The ticks to run in the animation frame at `now` (a millisecond clock
// that may wrap).
int ticksDue(std::uint32_t now);
// The page went out of sight: the time until it comes back is not owed.
void pausePacer();
