// The window system's own part of the window surface (window_surface.h):
// a pair of images shared with the display server, where it has them.
// One file per platform: window_surface_x11.cpp (MIT-SHM) on Linux,
// window_surface_none.cpp where there is no such pair.
#pragma once
#include <SDL.h>

#include "render/gl/window_surface.h"
#include "render/loaders/image_data.h"

// The pair for `window`, or nullptr where the window system has none (no
// X11 window, no MIT-SHM, a display on another machine).
OwnWindowImages* openOwnWindowImages(SDL_Window* window);
// The image for the next frame, made anew at another size; waits only
// while the server still copies that image. False when memory could not
// be had: the pair is given up.
bool nextOwnWindowImage(OwnWindowImages* own, int width, int height, WindowImage* image);
// Sends the image handed out last to the server and returns at once.
void showOwnWindowImage(OwnWindowImages* own);
// The window's pixels as the server holds them, once every copy is done.
bool readOwnWindow(OwnWindowImages* own, ImageData* image);
// Waits for the copies, then gives the memory and the connection back.
void closeOwnWindowImages(OwnWindowImages* own);
