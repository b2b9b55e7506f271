// The application's own state, one instance each, all zero at start: read
// by the main loop, the graphics set-up and the overlay.
#pragma once
#include <cstdint>

#include "platform/window_system.h"

extern std::int32_t running;     // the main loop goes on while non-zero
extern std::int32_t fullScreen;  // 1 when the player asked for full screen
extern WindowHandle gameWindow;  // NoWindow until the window is made

struct FrameClock {
    std::uint32_t lastFrameTime;  // when the previous frame's wait ended
    // The wait spins the whole slot and never sleeps, as the game first
    // paced its frames: VANTAR_FRAME_WAIT=spin, to measure against.
    bool spinsWholeSlot;
};

struct SpeedMeter {
    std::int32_t frameCount;       // frames in the current one-second window
    std::uint32_t windowStart;     // when that window began
    std::int32_t framesPerSecond;  // the count of the last whole window
};

extern FrameClock frameClock;
extern SpeedMeter speedMeter;
