/*
 * Makes and frees the offscreen back buffer and decides, once per frame, whether drawing goes
 * there or straight into the window. The window's colour and depth sizes are probed beforehand,
 * and openFrame weighs them against the back buffer's format, size and depth. The open flag holds
 * that choice for the rest of the frame; clearing it makes the next openFrame choose again.
 */
#include "render/gl/gl_render_target.h"

#include "render/gl/pixel_scale.h"

// The size in bits of one part of the window's framebuffer; 0 when absent.
static GLint windowBits(GLenum attachment, GLenum size)
{
    GLint type = GL_NONE, bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // The type is asked first because asking the size of an absent attachment is itself a GL
    // error.
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &bits);
    // Empties the whole error queue, so an error pending from an earlier call also gives 0 here.
    while (glGetError() != GL_NO_ERROR) {  // a window system that will not say: no straight drawing
        bits = 0;
    }
    return bits;
}

// Leaves framebuffer 0 bound. The results stay in the target, and openFrame reads them at each
// frame.
void probeWindowFramebuffer(GlRenderTarget* target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target->windowLikeBackBuffer = windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                                   windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                                   windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8;
    target->windowDepthBits = windowBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    // 16 bits is what the offscreen depth buffer has, so the window must offer at least as much.
    target->windowHasDepth = target->windowDepthBits >= 16;
}

// Any earlier back buffer must be destroyed first, since the new GL names overwrite the old ones.
// The size and format fields are written only on success.
bool createBackBuffer(GlRenderTarget* target, GlStateCache* cache, int gameWidth, int gameHeight, float scale,
                      D3DFORMAT colourFormat, bool withDepth)
{
    const int w = scaledSide(gameWidth, scale), h = scaledSide(gameHeight, scale);
    glGenFramebuffers(1, &target->framebuffer);
    // A texture, which the copy to the window samples.
    glGenTextures(1, &target->colourTexture);
    cacheBindTexture(cache, target->colourTexture);
    if (colourFormat == D3DFMT_R5G6B5)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 is given storage; without this limit a mipmapping filter would find the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->colourTexture, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &target->depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, target->depthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target->depthRenderbuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroyBackBuffer(target, cache);
        return false;
    }
    target->width = w;
    target->height = h;
    target->gameWidth = gameWidth;
    target->gameHeight = gameHeight;
    target->format = colourFormat;
    target->depthBuffer = withDepth;
    target->open = false;  // the next frame picks its target again
    glViewport(0, 0, w, h);
    return true;
}

void destroyBackBuffer(GlRenderTarget* target, GlStateCache* cache)
{
    // Unbinds the framebuffer before deleting it. Names are zeroed at the end, so a second call
    // deletes nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (target->framebuffer != 0) glDeleteFramebuffers(1, &target->framebuffer);
    if (target->colourTexture != 0) {
        // The cache must drop the name before it is freed, because GL may give the same name to a
        // later texture.
        forgetTexture(cache, target->colourTexture);
        glDeleteTextures(1, &target->colourTexture);
    }
    if (target->depthRenderbuffer != 0) glDeleteRenderbuffers(1, &target->depthRenderbuffer);
    target->framebuffer = target->colourTexture = target->depthRenderbuffer = 0;
}

// Returns true only when this frame's target differs in kind from the last one's, not when a frame
// was opened; calls within an open frame do nothing and return false.
bool openFrame(GlRenderTarget* target, SDL_Window* window, const ReferencePath& reference)
{
    if (target->open) return false;
    target->open = true;
    int drawableWidth = target->hiddenWidth, drawableHeight = target->hiddenHeight;
    if (window != nullptr) SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // Straight drawing needs an exact match, as nothing scales or converts afterwards: an 800 x
    // 600 target in an 800 x 600 drawable can qualify, in a 1600 x 1200 one it goes offscreen, and
    // an R5G6B5 target always does. Equal sizes also let one viewport serve both.
    bool direct = !reference.copy && drawableWidth == target->width && drawableHeight == target->height &&
                  target->format == D3DFMT_X8R8G8B8 && target->windowLikeBackBuffer &&
                  (!target->depthBuffer || target->windowHasDepth);
    bool turned = direct != target->direct;
    target->direct = direct;
    glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : target->framebuffer);
    return turned;
}
