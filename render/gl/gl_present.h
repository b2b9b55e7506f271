// The present: the frame shown in the window. Drawn straight into the
// window, a swap. From the offscreen back buffer, a copy scaled into the
// window keeping the aspect, with black bars beside it: by glBlitFramebuffer
// when the size is the same, else by a textured quad, or, on a software
// renderer, by the processor into the window surface, which the window
// system then shows in place of a swap (a software renderer fills the
// scaled copy of a full screen at several times the processor's cost).
// Owns the copy's program and sampler, the processor's scaler and the
// window's memory it scales into (window_surface); it reads
// the render target and, where it draws the copy, invalidates the state
// cache.
#pragma once
#include <cstdint>
#include <vector>

#include "render/gl/gl_api.h"
#include "render/gl/gl_reference_path.h"
#include "render/gl/surface_scale.h"
#include "render/gl/window_surface.h"

struct GlRenderTarget;
struct GlStateCache;

// Where Present puts a back buffer of the given size in a drawable of the given
// size: scaled to fill it with the aspect kept, centred, the rest black.
// x, y from the drawable's top left.
struct PresentArea {
    int x, y, width, height;
};
PresentArea presentArea(int drawableWidth, int drawableHeight, int backBufferWidth, int backBufferHeight);

struct GlPresent {
    GLuint copyProgram = 0, copySampler = 0;
    // Given up for good once the window system has no window surface for
    // the window, or one of another kind.
    bool softwareRenderer = false, processorScaleRefused = false;
    bool surfacePresent = false;  // the last Present showed the window surface
    WindowSurface windowSurface;
    PresentArea barsPaintedFor[WindowImageKinds] = {};  // where each window image's bars are black
    SurfaceScale surfaceScale;
    std::vector<std::uint32_t> backBufferPixels;
    std::vector<std::uint16_t> narrowPixels;  // a 16-bit render target as read
};

// The copy's program and sampler, and whether GL is a software renderer;
// false when the driver refuses the program. Not `forWindow` (the warm-up's
// device), it leaves SDL's hints alone: that device is on another thread.
bool createPresent(GlPresent* present, bool forWindow);
// Its GL objects, with the context current.
void destroyPresent(GlPresent* present);

// Shows the frame that `target` holds (open) in the window.
void presentFrame(GlPresent* present, const GlRenderTarget& target, GlStateCache* cache, SDL_Window* window,
                  const ReferencePath& reference);
