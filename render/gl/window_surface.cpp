/*
 * Hands out the window's pixels as an image to draw into, from the window's own images where they
 * work and from SDL's window surface otherwise. nextWindowImage makes that choice and records it
 * in showsOwn, which showing, reading back and naming the kind then follow, so it has to be called
 * before them for each picture.
 */
#include "render/gl/window_surface.h"

#include <cstring>

#include "render/gl/window_surface_own.h"

WindowImageAnswer nextWindowImage(WindowSurface* surface, SDL_Window* window, bool sdlOnly, int width, int height,
                                  WindowImage* image)
{
    if (!sdlOnly) {
        if (!surface->ownTried) {
            // Set before the attempt, so a failed opening is not repeated at every picture.
            surface->ownTried = true;
            surface->own = openOwnWindowImages(window);
        }
        if (surface->own != nullptr) {
            if (nextOwnWindowImage(surface->own, width, height, image)) {
                surface->showsOwn = true;
                return WindowImageAnswer::Ready;
            }
            // One failure gives up the own images: ownTried stays set, so later calls go straight
            // to SDL, as this one now does.
            closeOwnWindowImages(surface->own);
            surface->own = nullptr;
        }
    }
    surface->showsOwn = false;
    SDL_Surface* sdl = SDL_GetWindowSurface(window);
    // A window surface of another kind stays that kind: given up for good.
    if (sdl == nullptr || sdl->format->BytesPerPixel != 4 || sdl->format->Rmask != 0xff0000u ||
        sdl->format->Gmask != 0xff00u || sdl->format->Bmask != 0xffu || SDL_MUSTLOCK(sdl))
        return WindowImageAnswer::Refused;
    // The format is usable and only the size differs, hence an answer apart from Refused; the
    // image is left untouched.
    if (sdl->w != width || sdl->h != height) return WindowImageAnswer::OtherSize;
    image->pixels = static_cast<std::uint32_t*>(sdl->pixels);
    image->width = sdl->w;
    image->height = sdl->h;
    // SDL counts the pitch in bytes, the image in 4-byte pixels: 3200 becomes 800.
    image->pitch = sdl->pitch / 4;
    image->image = 2;
    // SDL makes a new surface on a resize, and may make it at the same place.
    image->fresh = sdl->pixels != surface->sdlPixels || sdl->w != surface->sdlWidth || sdl->h != surface->sdlHeight;
    // Recorded only when an image is handed out, so fresh compares with the last surface the
    // caller really got.
    surface->sdlPixels = sdl->pixels;
    surface->sdlWidth = sdl->w;
    surface->sdlHeight = sdl->h;
    return WindowImageAnswer::Ready;
}

void showWindowImage(WindowSurface* surface, SDL_Window* window)
{
    // showsOwn is true only while own is open: it is set after an own image succeeds and cleared
    // whenever own is closed.
    if (surface->showsOwn) showOwnWindowImage(surface->own);
    else SDL_UpdateWindowSurface(window);
}

bool readShownWindow(WindowSurface* surface, SDL_Window* window, ImageData* image)
{
    if (surface->showsOwn) return readOwnWindow(surface->own, image);
    SDL_Surface* sdl = SDL_GetWindowSurface(window);
    if (sdl == nullptr) return false;
    image->width = static_cast<std::uint32_t>(sdl->w);
    image->height = static_cast<std::uint32_t>(sdl->h);
    image->pixels.resize(static_cast<std::size_t>(sdl->w) * sdl->h);
    // Copied row by row because SDL's rows may be padded, while the image's rows follow each other
    // without gaps.
    for (int y = 0; y < sdl->h; ++y)
        std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * sdl->w,
                    static_cast<const std::uint8_t*>(sdl->pixels) + static_cast<std::size_t>(y) * sdl->pitch,
                    static_cast<std::size_t>(sdl->w) * 4);
    return true;
}

void releaseWindowSurface(WindowSurface* surface)
{
    if (surface->own != nullptr) closeOwnWindowImages(surface->own);
    surface->own = nullptr;
    surface->showsOwn = false;
}

const char* windowSurfaceKind(const WindowSurface& surface) { return surface.showsOwn ? "own" : "sdl"; }
