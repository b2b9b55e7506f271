#pragma once

// One simulation step of the disk: speed limit, move, friction, goal mouths,
// walls.
void stepDisk();
