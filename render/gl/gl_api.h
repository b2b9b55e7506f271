// The GL the backend draws with: OpenGL 3.3 core through libepoxy on the
// desktop, OpenGL ES 3.0 (WebGL 2) in the browser. The few places where the
// two differ are named here, and only here.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>  // before anything that may pull in an EGL header
#endif
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__

constexpr int ContextProfile = SDL_GL_CONTEXT_PROFILE_ES, ContextMajor = 3, ContextMinor = 0;
// A context of the version asked for is what the browser gives, or none.
inline bool glVersionSupported() { return true; }
// What every shader starts with.
constexpr const char* GlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// The window's colour buffer, as glGetFramebufferAttachmentParameteriv names it.
constexpr GLenum WindowColour = GL_BACK;

inline void clearDepth(float z) { glClearDepthf(z); }

// WebGL maps no buffers; it copies.
inline bool writeArrayBuffer(GLintptr at, GLsizeiptr bytes, const void* data)
{
    glBufferSubData(GL_ARRAY_BUFFER, at, bytes, data);
    return true;
}

// ARGB words (B, G, R, A in memory) to the R, G, B, A bytes ES takes, and back.
inline void swapRedAndBlue(std::uint32_t* pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        pixels[i] = (pixels[i] & 0xFF00FF00u) | (pixels[i] >> 16 & 0xFFu) | (pixels[i] & 0xFFu) << 16;
}

inline void uploadArgbTexture(GLint level, GLsizei width, GLsizei height, const std::uint32_t* argb)
{
    std::vector<std::uint32_t> rgba(argb, argb + static_cast<std::size_t>(width) * height);
    swapRedAndBlue(rgba.data(), rgba.size());
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

inline void readArgbPixels(GLsizei width, GLsizei height, std::uint32_t* argb)
{
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, argb);
    swapRedAndBlue(argb, static_cast<std::size_t>(width) * height);
}

#else

constexpr int ContextProfile = SDL_GL_CONTEXT_PROFILE_CORE, ContextMajor = 3, ContextMinor = 3;
inline bool glVersionSupported() { return epoxy_gl_version() >= 33; }
constexpr const char* GlslHeader = "#version 330 core\nprecision highp float;\nprecision highp int;\n";
constexpr GLenum WindowColour = GL_BACK_LEFT;

inline void clearDepth(float z) { glClearDepth(z); }

// Into a range no draw still reads (the stream buffer only grows until it
// is orphaned), so the copy needs no wait.
inline bool writeArrayBuffer(GLintptr at, GLsizeiptr bytes, const void* data)
{
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, at, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (target == nullptr) return false;
    std::memcpy(target, data, static_cast<std::size_t>(bytes));
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return true;
}

// A8R8G8B8 words are B, G, R, A in memory on any byte order with this type.
inline void uploadArgbTexture(GLint level, GLsizei width, GLsizei height, const std::uint32_t* argb)
{
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
}

inline void readArgbPixels(GLsizei width, GLsizei height, std::uint32_t* argb)
{
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb);
}

#endif
