// The keyboard snapshot and the player's controls. Keys and the cursor are
// read through the window-system layer the program is linked with.
#pragma once
#include <cstdint>

// Two frames of key states indexed by virtual-key code; bit 7 set while down.
struct KeyboardSnapshot {
    std::uint8_t previousKeys[256];
    std::uint8_t currentKeys[256];
};

extern KeyboardSnapshot keyboard;

// The point the cursor is put back on after every frame, so that each
// frame's offset from it is that frame's mouse movement.
constexpr int CursorCentreX = 400;
constexpr int CursorCentreY = 300;

// Once per tick: this frame's states become the previous ones, then the
// current ones are read.
void sampleKeyboard();
bool newlyPressed(int key);
bool isHeld(int key);

// After the phase step of every frame.
void recentreCursor();
