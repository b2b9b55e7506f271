#include "render/gl/gl_present.h"

#include <cstddef>
#include <cstring>

#include "render/gl/gl_render_target.h"
#include "render/gl/gl_shaders.h"
#include "render/gl/gl_state_cache.h"

bool createPresent(GlPresent* present, bool forWindow)
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    present->softwareRenderer =
        renderer != nullptr && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    // The window surface as the window system has it (shared with the X
    // server where it can be): else SDL would make it a texture of a
    // renderer of its own, on a second context of this window.
    if (present->softwareRenderer && forWindow) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    present->copyProgram = createCopyProgram();
    if (present->copyProgram == 0) return false;
    glGenSamplers(1, &present->copySampler);
    glSamplerParameteri(present->copySampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(present->copySampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(present->copySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(present->copySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void destroyPresent(GlPresent* present)
{
    if (present->copySampler != 0) glDeleteSamplers(1, &present->copySampler);
    if (present->copyProgram != 0) glDeleteProgram(present->copyProgram);
    present->copySampler = present->copyProgram = 0;
}

PresentArea presentArea(int drawableWidth, int drawableHeight, int backBufferWidth, int backBufferHeight)
{
    if (drawableWidth <= 0 || drawableHeight <= 0 || backBufferWidth <= 0 || backBufferHeight <= 0)
        return PresentArea{0, 0, 0, 0};
    // Compare the two aspects in integers: the wider of the two decides
    // which side fills.
    long long across = static_cast<long long>(drawableWidth) * backBufferHeight;
    long long down = static_cast<long long>(drawableHeight) * backBufferWidth;
    int w = drawableWidth, h = drawableHeight;
    if (across > down)
        w = static_cast<int>((static_cast<long long>(drawableHeight) * backBufferWidth + backBufferHeight / 2) /
                             backBufferHeight);
    else if (across < down)
        h = static_cast<int>((static_cast<long long>(drawableWidth) * backBufferHeight + backBufferWidth / 2) /
                             backBufferWidth);
    return PresentArea{(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

// The back buffer scaled into the window surface, which the window system
// shows at the next update. False, with nothing changed, when the window
// has no such surface or not in 32-bit colour.
static bool scaleByProcessor(GlPresent* present, const GlRenderTarget& target, SDL_Window* window,
                             const PresentArea& area, int drawableWidth, int drawableHeight,
                             const ReferencePath& reference)
{
    if (area.width <= 0 || area.height <= 0) return false;
    WindowImage surface;
    const WindowImageAnswer answer =
        nextWindowImage(&present->windowSurface, window, reference.surface, drawableWidth, drawableHeight, &surface);
    present->processorScaleRefused = answer == WindowImageAnswer::Refused;
    if (answer != WindowImageAnswer::Ready) return false;
    const int width = target.width, height = target.height;
    if (!prepareSurfaceScale(&present->surfaceScale, width, height, area.width, area.height)) return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    const bool narrow = target.format == D3DFMT_R5G6B5;
    if (narrow) {
        // Read as it is stored, a copy; the renderer's own widening on the
        // way out costs more than the scaling, which widens row by row.
        present->narrowPixels.resize(pixels);
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, present->narrowPixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    } else {
        present->backBufferPixels.resize(pixels);
        readArgbPixels(width, height, present->backBufferPixels.data());
    }
    // Black bars, once for each new window image and again when the picture
    // takes another place in it; the scaled back buffer covers the rest at
    // every frame.
    PresentArea& painted = present->barsPaintedFor[surface.image];
    if (surface.fresh || painted.x != area.x || painted.y != area.y || painted.width != area.width ||
        painted.height != area.height) {
        for (int y = 0; y < surface.height; ++y)
            std::memset(surface.pixels + static_cast<std::size_t>(y) * surface.pitch, 0,
                        static_cast<std::size_t>(surface.width) * 4);
        painted = area;
    }
    const int pitch = surface.pitch;
    auto* corner = surface.pixels + static_cast<std::size_t>(area.y) * pitch + area.x;
    if (narrow) scaleRgb565ToSurface(&present->surfaceScale, present->narrowPixels.data(), corner, pitch);
    else scaleToSurface(&present->surfaceScale, present->backBufferPixels.data(), corner, pitch);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    return true;
}

// The offscreen back buffer scaled into the window. Only the bars beside it
// are cleared: the copy covers the rest. They are cleared at every frame,
// since a window's back buffer holds nothing certain after a swap.
static void copyToWindow(GlPresent* present, const GlRenderTarget& target, GlStateCache* cache, SDL_Window* window,
                         const ReferencePath& reference)
{
    const int width = target.width, height = target.height;
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    PresentArea area = presentArea(drawableWidth, drawableHeight, width, height);
    bool exact = area.width == width && area.height == height;
    present->surfacePresent = present->softwareRenderer && !exact && !reference.scale &&
                              !present->processorScaleRefused &&
                              scaleByProcessor(present, target, window, area, drawableWidth, drawableHeight, reference);
    if (present->surfacePresent) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Window rows from the bottom.
    int bottom = drawableHeight - area.y - area.height;
    if (reference.clear || area.width <= 0 || area.height <= 0) {
        cacheScissorTest(cache, false);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        const int bars[4][4] = {{0, 0, area.x, drawableHeight},
                                {area.x + area.width, 0, drawableWidth - area.x - area.width, drawableHeight},
                                {0, 0, drawableWidth, bottom},
                                {0, bottom + area.height, drawableWidth, area.y}};
        cacheScissorTest(cache, true);
        for (const auto& bar : bars) {
            if (bar[2] <= 0 || bar[3] <= 0) continue;
            glScissor(bar[0], bar[1], bar[2], bar[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        cacheScissorTest(cache, false);
    }
    forgetScissorRect(cache);
    if (area.width > 0 && area.height > 0 && (exact || reference.blit)) {
        // The back buffer holds the frame's top row first; the window's
        // row 0 is its bottom, so the copy turns it over.
        glBlitFramebuffer(0, 0, width, height, area.x, bottom + area.height, area.x + area.width, bottom,
                          GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    } else if (area.width > 0 && area.height > 0) {
        // Scaled, a textured quad: the software renderer's general blit is
        // several times slower at it, and the pixels are the same.
        // Drawn by a program of its own, not through the state cache.
        invalidateStateCache(cache);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(present->copyProgram);
        glBindTexture(GL_TEXTURE_2D, target.colourTexture);
        glBindSampler(0, present->copySampler);
        glViewport(area.x, bottom, area.width, area.height);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glViewport(0, 0, width, height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

void presentFrame(GlPresent* present, const GlRenderTarget& target, GlStateCache* cache, SDL_Window* window,
                  const ReferencePath& reference)
{
    present->surfacePresent = false;
    if (!target.direct) copyToWindow(present, target, cache, window, reference);
    if (present->surfacePresent) showWindowImage(&present->windowSurface, window);
    else SDL_GL_SwapWindow(window);
}
