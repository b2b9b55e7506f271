// The player's controls that the phase machine consults. The application
// shell defines them (app/input.cpp) over whatever window system it is
// linked with; the game itself never reads a device.
#pragma once

// Title: the left mouse button is newly pressed this frame.
bool titleStartPressed();
// Play, before the simulation steps: the camera keys, then the mouse.
void applyPlayControls();
