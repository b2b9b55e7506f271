// No pair of images shared with the display: SDL's window surface it is.
#include "render/gl/window_surface_own.h"

OwnWindowImages* openOwnWindowImages(SDL_Window*) { return nullptr; }
bool nextOwnWindowImage(OwnWindowImages*, int, int, WindowImage*) { return false; }
void showOwnWindowImage(OwnWindowImages*) {}
bool readOwnWindow(OwnWindowImages*, ImageData*) { return false; }
void closeOwnWindowImages(OwnWindowImages*) {}
