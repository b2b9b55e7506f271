/*
 * Gives the shared globals static storage, zeroed before any constructor runs.
 */
#include "app/app_state.h"

std::int32_t running;
std::int32_t fullScreen;
WindowHandle gameWindow;
FrameClock frameClock;
SpeedMeter speedMeter;
