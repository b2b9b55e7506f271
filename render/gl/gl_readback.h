// Test and tool access to the OpenGL backend's back buffer and window.
#pragma once
#include "render/graphics_layer.h"
#include "render/loaders/image_data.h"

// Copies the device's back buffer (what has been drawn since the last
// Clear; Present leaves it in place, and so does a window that the device
// draws into straight when the window system keeps its back buffer over a
// swap, as SDL's offscreen driver does) into *image as A8R8G8B8, rows from
// the top. False when the device is not an OpenGL backend device, or when
// GL has reported an error since it was last asked (so a test reading
// pixels also learns of a call that went wrong before).
bool readBackBuffer(IDirect3DDevice8* device, ImageData* image);

// Copies what the window shows after the last Present (the window surface
// where the processor scaled the back buffer into it, else the window's
// colour buffer) into *image as A8R8G8B8, rows from the top: the frame with
// its bars. False when there is no such device or GL reports an error.
bool readWindow(IDirect3DDevice8* device, ImageData* image);

// Which memory the last Present showed the window from: "own" for one of
// the game's own pair of window images shared with the display server,
// "sdl" for SDL's window surface, "" for neither (a swap).
const char* shownWindowMemory(IDirect3DDevice8* device);

// Waits until everything the device was asked to draw is drawn (the
// software renderer works behind the caller), for timing whole frames.
void finishDrawing(IDirect3DDevice8* device);

// Takes, from the next frame on, the reference path's parts named in
// `referenceParts` (the words of VANTAR_GL_PREVIOUS, listed in
// render/gl/gl_reference_path.h; "" for none) in place of those the device
// was made with, to measure or test each against the frame of today.
void useFramePath(IDirect3DDevice8* device, const char* referenceParts);

// Draws from the next frame on at `scale` of the target's pixels to each of
// the game's, as on a desktop scaled so (0: at the window's own scale), to
// test the scaled frame on a window system that has no such desktop.
void drawAtPixelScale(IDirect3DDevice8* device, float scale);
