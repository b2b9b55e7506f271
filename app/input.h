// The keyboard snapshot and the player's controls. Keys and the cursor are
// read through the window-system layer the program is linked with.
#pragma once
#include <cstdint>

#include "game/controls.h"

// Two frames of key states indexed by virtual-key code, bit 7 set while
// down, and the cursor position read with the current ones: everything a
// tick reads from the player is taken once, at its start.
struct KeyboardSnapshot {
    std::uint8_t previousKeys[256];
    std::uint8_t currentKeys[256];
    int cursorX, cursorY;
};

extern KeyboardSnapshot keyboard;

// The point the cursor is put back on after every frame, so that each
// frame's offset from it is that frame's mouse movement.
constexpr int CursorCentreX = 400;
constexpr int CursorCentreY = 300;

// The inputs the game acts on, as bits of one number: the MASK of a line of
// vantar-sim's input and of a match journal.
enum InputBit : int {
    InputLeftButton = 1,
    InputUp = 2,
    InputDown = 4,
    InputLeft = 8,
    InputRight = 16,
    InputEscape = 32,
};

// Once per tick: this frame's states become the previous ones, then the
// current ones and the cursor are read from the window system.
void sampleKeyboard();
// The same with readings from elsewhere (a journal being replayed).
void takeReading(const std::uint8_t keys[256], int cursorX, int cursorY);

// The keys of the inputs in `mask` down, every other key up; and back.
void keysOfMask(int mask, std::uint8_t keys[256]);
int maskOfKeys(const std::uint8_t keys[256]);
bool newlyPressed(int key);
bool isHeld(int key);

// After the phase step of every frame.
void recentreCursor();

// The controls the phase step consults: the left button's new press in
// Title; the camera keys, then the mouse, in Play.
bool titleStartPressed();
void applyPlayControls();
// Their two halves, for a match of two players too: the camera keys held
// in `heldMask` (InputUp and the others) raise, lower, near or far the
// camera; the cursor's offset from the centre is the racket's displacement
// this frame, turned round for the player at the far end.
struct Racket;
void moveCamera(float& pitch, float& distance, int heldMask);
void steerRacketByCursor(Racket& racket, int x, int y, bool farEnd);
// Both, as the phase step takes them.
extern const Controls playerControls;
