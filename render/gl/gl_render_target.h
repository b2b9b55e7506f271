// The render target a frame draws into: the window's own framebuffer when
// its drawable is exactly the back buffer (its size, 8-bit colour, a depth
// buffer of 16 bits or more), with no copy; otherwise an offscreen back
// buffer of the requested size (a colour texture, which the present samples,
// and a 16-bit depth renderbuffer). Owns those GL objects and the choice
// between the two: a frame is opened by its first clear or draw and closed
// by Present, and only openFrame binds the frame's framebuffer for drawing.
#pragma once
#include "render/gl/gl_api.h"
#include "render/gl/gl_reference_path.h"
#include "render/gl/gl_state_cache.h"
#include "render/graphics_layer.h"

struct GlRenderTarget {
    int width = 0, height = 0;
    // The size the game counts its pixels in, the back buffer it asked for:
    // width x height itself, or less on a desktop scaled above 100%, where
    // the target has the drawable's pixels (render/gl/pixel_scale.h).
    int gameWidth = 0, gameHeight = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool depthBuffer = true;
    GLuint framebuffer = 0, colourTexture = 0, depthRenderbuffer = 0;

    // Where this frame draws. The window qualifies when its colour is what
    // the back buffer would hold and its depth at least as fine (window
    // systems hand out 24 or 32 bits where 16 are asked; the tests see the
    // same pixels).
    bool open = false, direct = false;
    bool windowLikeBackBuffer = false, windowHasDepth = false;
    GLint windowDepthBits = 0;
    // A device with no window (the start-up warm-up's) draws into the
    // drawable of the context current on its thread, of this size.
    int hiddenWidth = 0, hiddenHeight = 0;
};

// The target's pixels to each of the game's, across and down.
inline float scaleAcross(const GlRenderTarget& target)
{
    return static_cast<float>(target.width) / static_cast<float>(target.gameWidth);
}
inline float scaleDown(const GlRenderTarget& target)
{
    return static_cast<float>(target.height) / static_cast<float>(target.gameHeight);
}
inline bool drawsScaled(const GlRenderTarget& target)
{
    return target.width != target.gameWidth || target.height != target.gameHeight;
}

// What the window's framebuffer holds, asked once with the context.
void probeWindowFramebuffer(GlRenderTarget* target);

// A back buffer of the game's gameWidth x gameHeight pixels, each `scale`
// of the target's across and down.
bool createBackBuffer(GlRenderTarget* target, GlStateCache* cache, int gameWidth, int gameHeight, float scale,
                      D3DFORMAT format, bool withDepth);
void destroyBackBuffer(GlRenderTarget* target, GlStateCache* cache);

// Opens the frame, if it is not open, and binds its framebuffer (`window`
// is null for a device with no window). True when
// the frame changed between the window and the offscreen back buffer: the
// front face and the scissor rows turn over, and so does the vertex
// stage's targetYScale.
bool openFrame(GlRenderTarget* target, SDL_Window* window, const ReferencePath& reference);

// The framebuffer the frame draws into.
inline GLuint frameFramebuffer(const GlRenderTarget& target) { return target.direct ? 0 : target.framebuffer; }

// How the frame's rows and windings lie in its framebuffer.
inline TargetOrientation orientationOf(const GlRenderTarget& target) { return {target.direct, target.height}; }
