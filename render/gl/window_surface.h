// The window's memory the processor scales the back buffer into, and its
// show. Where the window system lets the game share memory with it (X11
// with MIT-SHM), two images of the game's own, used in turn: the present
// returns while the server copies one and the next frame is scaled into the
// other. Elsewhere, and with the reference path's "surface", SDL's window
// surface, whose update waits until the server has copied it.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "render/loaders/image_data.h"

// Memory for the next frame: 32-bit pixels, red in bits 16 to 23, green in
// 8 to 15, blue in 0 to 7. `image` tells the memories apart (0 and 1 the
// game's own pair, 2 SDL's surface); `fresh`, that this memory has not been
// handed out before (its bars are to be painted).
struct WindowImage {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;  // pitch in pixels
    int image = 0;
    bool fresh = false;
};

constexpr int WindowImageKinds = 3;

struct OwnWindowImages;  // the window system's part (window_surface_own.h)

struct WindowSurface {
    OwnWindowImages* own = nullptr;
    bool ownTried = false;  // asked once: the answer holds for the window's life
    bool showsOwn = false;  // the last image handed out was one of the pair
    void* sdlPixels = nullptr;
    int sdlWidth = 0, sdlHeight = 0;
};

enum class WindowImageAnswer {
    Ready,
    OtherSize,  // a resize on its way: this frame goes by the renderer
    Refused,    // no window memory of the kind the scaler writes, for good
};

// Memory of `width` x `height` for the next frame; `sdlOnly` takes SDL's
// window surface even where the pair could be had.
WindowImageAnswer nextWindowImage(WindowSurface* surface, SDL_Window* window, bool sdlOnly, int width, int height,
                                  WindowImage* image);
// Shows the memory nextWindowImage handed out last.
void showWindowImage(WindowSurface* surface, SDL_Window* window);
// What the window shows after the last show, as A8R8G8B8, rows from the top.
bool readShownWindow(WindowSurface* surface, SDL_Window* window, ImageData* image);
// The pair given back to the window system (the shared memory with it).
void releaseWindowSurface(WindowSurface* surface);
// "own" once the pair has been shown, else "sdl".
const char* windowSurfaceKind(const WindowSurface& surface);
