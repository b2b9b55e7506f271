/* A game pad for the end-to-end tests, preloaded into the real game
 * (LD_PRELOAD): SDL's virtual joystick, attached, moved and detached as the
 * file named by VANTAR_TEST_PAD says. The file holds one line,
 *
 *     SEQ PADS LX LY RX RY BUTTONS
 *
 * a number the test raises with each new line, 1 for a pad plugged in and 0
 * for none, the four stick axes and the mask of the buttons held (bit n for
 * SDL's game controller button n). The game's own calls to SDL_PollEvent
 * carry it out, on its main thread, before SDL reads its devices: nothing
 * of the shipped game knows of it. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static SDL_Joystick* pad;
static long applied = -1;
static Uint32 lastLook;

static void attach(void)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "vantar test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) pad = SDL_JoystickOpen(index);
    if (!pad) fprintf(stderr, "virtual_pad: cannot attach: %s\n", SDL_GetError());
}

static void detach(void)
{
    const SDL_JoystickID instance = SDL_JoystickInstanceID(pad);
    SDL_JoystickClose(pad);
    pad = NULL;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) SDL_JoystickDetachVirtual(i);
}

static void follow(void)
{
    const char* path = getenv("VANTAR_TEST_PAD");
    if (!path || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    const Uint32 now = SDL_GetTicks();
    if (applied >= 0 && now - lastLook < 5) return;
    lastLook = now;
    FILE* file = fopen(path, "r");
    if (!file) return;
    long seq, pads, axes[4], buttons;
    const int read =
        fscanf(file, "%ld %ld %ld %ld %ld %ld %ld", &seq, &pads, &axes[0], &axes[1], &axes[2], &axes[3], &buttons);
    fclose(file);
    if (read != 7 || seq == applied) return;
    applied = seq;
    if (pads && !pad) attach();
    if (!pads && pad) detach();
    if (!pad) return;
    const int stick[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
                          SDL_CONTROLLER_AXIS_RIGHTY};
    for (int i = 0; i < 4; ++i) SDL_JoystickSetVirtualAxis(pad, stick[i], (Sint16)axes[i]);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(pad, b, (buttons >> b) & 1);
}

int SDL_PollEvent(SDL_Event* event)
{
    static int (*real)(SDL_Event*);
    if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    follow();
    return real(event);
}
