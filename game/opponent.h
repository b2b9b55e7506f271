#pragma once

// Sets the computer racket's dx, dz for this frame from the disk and the
// racket alone: no look-ahead, no memory but the velocity itself.
void steerComputer();
