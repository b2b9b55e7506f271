// The player's controls as the phase machine sees them. They are the
// application shell's (app/input.cpp reads them off the keyboard snapshot
// over whatever window system it is linked with); the shell hands them to
// every phase step, so the game itself never reads a device and links
// against no part of the shell.
#pragma once

struct Controls {
    // Title: the left mouse button is newly pressed this frame.
    bool (*titleStartPressed)();
    // Play, before the simulation steps: the camera keys, then the mouse.
    void (*applyPlayControls)();
    // The far racket is a second player's, moved by applyPlayControls like
    // the near one: the computer's rules stay off.
    bool farRacketPlayed;
};
