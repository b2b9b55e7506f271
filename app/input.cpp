#include "app/input.h"

#include <cstring>

#include "game/controls.h"
#include "game/game_state.h"
#include "platform/virtual_keys.h"
#include "platform/window_system.h"

KeyboardSnapshot keyboard;

namespace {

constexpr float PitchStep = 0.026179934f;     // 1.5 degrees
constexpr float LowestPitch = 0.17453289f;    // 10 degrees
constexpr float HighestPitch = 1.5533427f;    // 89 degrees
constexpr float DistanceStep = 0.1f;
constexpr float NearestDistance = 3.0f;
constexpr float FarthestDistance = 5.5f;
constexpr float MouseScale = 0.005f;          // table units per pixel

constexpr std::uint8_t KeyDown = 0x80;

}  // namespace

void sampleKeyboard()
{
    std::memcpy(keyboard.previousKeys, keyboard.currentKeys, sizeof keyboard.currentKeys);
    // A failed reading counts as no key change.
    std::uint8_t keys[256];
    if (getKeyboardState(keys)) std::memcpy(keyboard.currentKeys, keys, sizeof keys);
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
    // racket follows the mouse on screen. A failed reading is no movement.
    int x = CursorCentreX;
    int y = CursorCentreY;
    if (!getCursorPos(&x, &y)) {
        x = CursorCentreX;
        y = CursorCentreY;
    }
    // The offsets are taken in 64 bits: a cursor reading near the ends of the
    // int range (vantar-sim takes any int) would overflow the subtraction.
    Racket& racket = gameState.rackets[PlayerRacket];
    racket.dx = static_cast<float>(static_cast<long long>(CursorCentreX) - x) * MouseScale;
    racket.dz = static_cast<float>(static_cast<long long>(CursorCentreY) - y) * (-MouseScale);
}
