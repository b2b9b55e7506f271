// A device of the OpenGL backend on a context the caller made current on
// its own thread, drawing into that context's drawable (straight, when its
// size and colour are the back buffer's, as in the game window) and showing
// nothing: the start-up warm-up draws the first frames on it while the
// screen-mode prompt stands open, so that the software renderer's code for
// them is made, and kept in Mesa's shader cache, before the game window's
// context needs it. Null where the context is not OpenGL 3.3 or the back
// buffer cannot be made.
#pragma once
#include "render/graphics_layer.h"

IDirect3DDevice8* createDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& parameters);
