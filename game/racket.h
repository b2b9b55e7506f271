#pragma once

// One simulation step of racket `index` (0 the player's, 1 the computer's):
// half the frame's displacement, confinement to its half, disk contact.
void stepRacket(int index);
