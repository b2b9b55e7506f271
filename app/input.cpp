#include "app/input.h"

#include <cstring>

#include "game/game_state.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"

KeyboardSnapshot keyboard;
const Controls playerControls{titleStartPressed, applyPlayControls, false};

namespace {

constexpr float PitchStep = 0.026179934f;   // 1.5 degrees
constexpr float LowestPitch = 0.17453289f;  // 10 degrees
constexpr float HighestPitch = 1.5533427f;  // 89 degrees
constexpr float DistanceStep = 0.1f;
constexpr float NearestDistance = 3.0f;
constexpr float FarthestDistance = 5.5f;
constexpr float MouseScale = 0.005f;  // table units per pixel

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

void moveCamera(float& pitch, float& distance, int heldMask)
{
    // Each key is clamped on its own, in this order, so Up and Down held
    // together leave Down's result.
    if (heldMask & InputUp) {
        pitch += PitchStep;
        if (pitch > HighestPitch) pitch = HighestPitch;
    }
    if (heldMask & InputDown) {
        pitch -= PitchStep;
        if (pitch < LowestPitch) pitch = LowestPitch;
    }
    if (heldMask & InputLeft) {
        distance -= DistanceStep;
        if (distance < NearestDistance) distance = NearestDistance;
    }
    if (heldMask & InputRight) {
        distance += DistanceStep;
        if (distance > FarthestDistance) distance = FarthestDistance;
    }
}

void steerRacketByCursor(Racket& racket, int x, int y, bool farEnd)
{
    // A cursor right of the centre moves the racket toward -x, one below it
    // toward the player's end: with the camera behind the player's end the
    // racket follows the mouse on screen. The far end's player looks from
    // the other end, where both directions are the other way round.
    // The offsets are taken in 64 bits: a cursor reading near the ends of the
    // int range (vantar-sim takes any int) would overflow the subtraction.
    racket.dx = static_cast<float>(static_cast<long long>(CursorCentreX) - x) * MouseScale;
    racket.dz = static_cast<float>(static_cast<long long>(CursorCentreY) - y) * (-MouseScale);
    if (farEnd) {
        racket.dx = -racket.dx;
        racket.dz = -racket.dz;
    }
}

void applyPlayControls()
{
    moveCamera(gameState.cameraPitch, gameState.cameraDistance, maskOfKeys(keyboard.currentKeys));
    steerRacketByCursor(gameState.rackets[PlayerRacket], keyboard.cursorX, keyboard.cursorY, false);
}
