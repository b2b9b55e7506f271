// The read-backs for tests and tools (gl_readback.h): the back buffer and
// the window's pixels, a wait for the renderer, and the reference path
// switched while the device lives.
#include "render/gl/gl_readback.h"

#include <algorithm>
#include <cstring>

#include "render/gl/gl_device.h"

// A framebuffer's w x h pixels into *image, rows from the top. Row 0 of the
// offscreen back buffer is the top row already; a window's
// (framebuffer 0) is its bottom row.
static bool readFramebuffer(const GlDevice& device, GLuint framebuffer, int w, int h, ImageData* image)
{
    image->width = static_cast<std::uint32_t>(w);
    image->height = static_cast<std::uint32_t>(h);
    image->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    readArgbPixels(w, h, image->pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer(device.target));
    if (framebuffer == 0)
        for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(image->pixels.begin() + top * w, image->pixels.begin() + (top + 1) * w,
                             image->pixels.begin() + bottom * w);
    return glGetError() == GL_NO_ERROR;
}

bool readBackBuffer(IDirect3DDevice8* device, ImageData* image)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || image == nullptr || !ours->makeCurrent()) return false;
    const GlRenderTarget& target = ours->target;
    return readFramebuffer(*ours, frameFramebuffer(target), target.width, target.height, image);
}

bool readWindow(IDirect3DDevice8* device, ImageData* image)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || image == nullptr || !ours->makeCurrent()) return false;
    if (ours->presenter.surfacePresent) return readShownWindow(&ours->presenter.windowSurface, ours->window, image);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(ours->window, &w, &h);
    return readFramebuffer(*ours, 0, w, h, image);
}

const char* shownWindowMemory(IDirect3DDevice8* device)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || !ours->presenter.surfacePresent) return "";
    return windowSurfaceKind(ours->presenter.windowSurface);
}

void finishDrawing(IDirect3DDevice8* device)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours != nullptr && ours->makeCurrent()) glFinish();
}

void useFramePath(IDirect3DDevice8* device, const char* referenceParts)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || !ours->makeCurrent()) return;
    ours->reference = referencePathOf(referenceParts);
    ours->target.open = false;
    invalidateStateCache(&ours->cache);
}

void drawAtPixelScale(IDirect3DDevice8* device, float scale)
{
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || !ours->makeCurrent()) return;
    ours->forcedScale = scale;
    ours->target.open = false;
}
