// Game pads for the SDL window layer, through SDL's game controller
// interface, which names a pad's buttons and sticks the same whatever the
// make: they read as the keys and the mouse the game already knows, so
// that a tick, its journal and a replay hold nothing new. The left stick
// moves the cursor, as the mouse does, by a distance a frame that grows
// with its deflection past a dead zone; the right stick and the pad's
// arrows are the arrow keys; the south button (A, Cross) is the left mouse
// button; Start and Back are Escape. Pads plugged in or out at any time are
// taken or let go.
#pragma once
#include <SDL.h>

#include <cstdint>

// After the video subsystem has started. A system without pads (or SDL
// without them) leaves the game as it was.
void startGamepads();
// Before SDL_Quit: every pad let go.
void stopGamepads();
// A pad plugged in or out, a button pressed: taken from the event queue.
void takeGamepadEvent(const SDL_Event& event);
// Sets, in a keyboard state, the keys the pads hold now or pressed since
// the last reading.
void addGamepadKeys(std::uint8_t keys[256]);
// Moves the cursor by one frame of the left stick's deflection. Called once
// a frame, as the cursor is read.
void moveCursorByGamepad(int* x, int* y);
