#include "platform/gamepad_sdl.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/virtual_keys.h"

namespace {

// A stick at rest seldom reads 0; past this it is deflected (SDL's own
// figure for an XInput pad's left stick is 7849).
constexpr int DeadZone = 8000;
constexpr int FullDeflection = 32767;
// Cursor pixels a frame at full deflection, 1000 a second: at 0.005 table
// units a pixel the racket crosses the table (2.8 units) in about half a
// second, a brisk mouse's pace. The step grows with the square of the
// deflection, so that a small one aims finely: half way gives 5 pixels.
constexpr float FastestStep = 20.0f;
// The right stick counts as an arrow key past half way.
constexpr int ArrowDeflection = 16384;

constexpr std::uint8_t KeyDown = 0x80;

std::vector<SDL_GameController*> pads;
bool started = false;
// A button's key pressed since the last reading, so that a tap between two
// frames still reads as down once.
bool pressedSinceReading[256];
// What the stick's steps left over, less than a pixel, for the next frame.
float carryX = 0.0f;
float carryY = 0.0f;

int keyOfButton(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return VK_LBUTTON;
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK: return VK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VK_RIGHT;
    default: return -1;
    }
}

const int MappedButtons[] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_START,     SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};

void openPad(int deviceIndex)
{
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    for (SDL_GameController* open : pads)
        if (open == pad) {
            SDL_GameControllerClose(pad);  // heard of twice: one reference is enough
            return;
        }
    pads.push_back(pad);
}

void closePad(SDL_JoystickID instance)
{
    for (auto it = pads.begin(); it != pads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == instance) {
            SDL_GameControllerClose(*it);
            pads.erase(it);
            return;
        }
    }
}

// The deflection past the dead zone, from 0 to 1 squared, with its sign.
float stickStep(int value)
{
    const int size = std::abs(value);
    if (size <= DeadZone) return 0.0f;
    float share = static_cast<float>(size - DeadZone) / static_cast<float>(FullDeflection - DeadZone);
    if (share > 1.0f) share = 1.0f;
    const float step = share * share * FastestStep;
    return value < 0 ? -step : step;
}

int wholePixels(float* carry)
{
    const float whole = std::trunc(*carry);
    *carry -= whole;
    return static_cast<int>(whole);
}

}  // namespace

void startGamepads()
{
    // Pads already plugged in are announced as plugged in, through the
    // event queue, like those that come later.
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void stopGamepads()
{
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    pads.clear();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

void takeGamepadEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: openPad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closePad(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN: {
        const int key = keyOfButton(event.cbutton.button);
        if (key >= 0) pressedSinceReading[key] = true;
        break;
    }
    default: break;
    }
}

void addGamepadKeys(std::uint8_t keys[256])
{
    for (SDL_GameController* pad : pads) {
        for (int button : MappedButtons)
            if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)))
                keys[keyOfButton(button)] = KeyDown;
        const int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
        const int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
        if (y < -ArrowDeflection) keys[VK_UP] = KeyDown;
        if (y > ArrowDeflection) keys[VK_DOWN] = KeyDown;
        if (x < -ArrowDeflection) keys[VK_LEFT] = KeyDown;
        if (x > ArrowDeflection) keys[VK_RIGHT] = KeyDown;
    }
    for (int key = 0; key < 256; ++key) {
        if (pressedSinceReading[key]) keys[key] = KeyDown;
        pressedSinceReading[key] = false;
    }
}

void moveCursorByGamepad(int* x, int* y)
{
    for (SDL_GameController* pad : pads) {
        carryX += stickStep(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
        carryY += stickStep(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    }
    *x += wholePixels(&carryX);
    *y += wholePixels(&carryY);
}
