#include "app/input.h"

#include <cstring>

#include "game/game_state.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"

KeyboardSnapshot keyboard;
const Controls playerControls{titleStartPressed, applyPlayControls};

namespace {

constexpr float PitchStep = 0.026179934f;     // 1.5 degrees
constexpr float LowestPitch = 0.17453289f;    // 10 degrees
constexpr float HighestPitch = 1.5533427f;    // 89 degrees
constexpr float DistanceStep = 0.1f;
constexpr float NearestDistance = 3.0f;
constexpr float FarthestDistance = 5.5f;
constexpr float MouseScale = 0.005f;          // table units per pixel

constexpr std::uint8_t KeyDown = 0x80;

const struct {
    int bit;
    int key;
} InputKeys[] = {
    {InputLeftButton, VK_LBUTTON}, {InputUp, VK_UP},       {InputDown, VK_DOWN},
    {InputLeft, VK_LEFT},          {InputRight, VK_RIGHT}, {InputEscape, VK_ESCAPE},
};

}  // namespace

void sampleKeyboard()
{
    // A failed key reading counts as no key change, a failed cursor reading
    // as no movement.
    std::uint8_t keys[256];
    if (!getKeyboardState(keys)) std::memcpy(keys, keyboard.currentKeys, sizeof keys);
    int x = CursorCentreX;
    int y = CursorCentreY;
    if (!getCursorPos(&x, &y)) {
        x = CursorCentreX;
        y = CursorCentreY;
    }
    takeReading(keys, x, y);
}

void takeReading(const std::uint8_t keys[256], int cursorX, int cursorY)
{
    std::memcpy(keyboard.previousKeys, keyboard.currentKeys, sizeof keyboard.currentKeys);
    std::memcpy(keyboard.currentKeys, keys, sizeof keyboard.currentKeys);
    keyboard.cursorX = cursorX;
    keyboard.cursorY = cursorY;
}

void keysOfMask(int mask, std::uint8_t keys[256])
{
    std::memset(keys, 0, 256);
    for (const auto& input : InputKeys)
        if (mask & input.bit) keys[input.key] = KeyDown;
}

int maskOfKeys(const std::uint8_t keys[256])
{
    int mask = 0;
    for (const auto& input : InputKeys)
        if (keys[input.key] & KeyDown) mask |= input.bit;
    return mask;
}

bool newlyPressed(int key)
{
    return (keyboard.currentKeys[key & 0xff] & KeyDown) && !(keyboard.previousKeys[key & 0xff] & KeyDown);
}

bool isHeld(int key) { return keyboard.currentKeys[key & 0xff] & KeyDown; }

void recentreCursor() { setCursorPos(CursorCentreX, CursorCentreY); }

bool titleStartPressed() { return newlyPressed(VK_LBUTTON); }

void applyPlayControls()
{
    // Each key is clamped on its own, in this order, so Up and Down held
    // together leave Down's result.
    if (isHeld(VK_UP)) {
        gameState.cameraPitch += PitchStep;
        if (gameState.cameraPitch > HighestPitch) gameState.cameraPitch = HighestPitch;
    }
    if (isHeld(VK_DOWN)) {
        gameState.cameraPitch -= PitchStep;
        if (gameState.cameraPitch < LowestPitch) gameState.cameraPitch = LowestPitch;
    }
    if (isHeld(VK_LEFT)) {
        gameState.cameraDistance -= DistanceStep;
        if (gameState.cameraDistance < NearestDistance) gameState.cameraDistance = NearestDistance;
    }
    if (isHeld(VK_RIGHT)) {
        gameState.cameraDistance += DistanceStep;
        if (gameState.cameraDistance > FarthestDistance) gameState.cameraDistance = FarthestDistance;
    }

    // A cursor right of the centre moves the racket toward -x, one below it
    // toward the player's end: with the camera behind the player's end the
    // racket follows the mouse on screen.
    const int x = keyboard.cursorX;
    const int y = keyboard.cursorY;
    // The offsets are taken in 64 bits: a cursor reading near the ends of the
    // int range (vantar-sim takes any int) would overflow the subtraction.
    Racket& racket = gameState.rackets[PlayerRacket];
    racket.dx = static_cast<float>(static_cast<long long>(CursorCentreX) - x) * MouseScale;
    racket.dz = static_cast<float>(static_cast<long long>(CursorCentreY) - y) * (-MouseScale);
}
