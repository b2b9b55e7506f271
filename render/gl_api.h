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

#include <cstring>

#ifdef __EMSCRIPTEN__
// ES has neither BGRA vertex colours nor BGRA textures: the bytes (B, G, R,
// A of a little-endian ARGB word) go up as they are, read as RGBA, and the
// shaders turn them round (GlslBgra).
constexpr GLint DiffuseComponents = 4;
constexpr GLenum PixelFormat = GL_RGBA;
constexpr GLenum PixelType = GL_UNSIGNED_BYTE;
constexpr bool ReadBackSwapsRedAndBlue = true;
// What every shader starts with; GlslBgra(c) is an ARGB word's colour.
constexpr const char* GlslHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n#define GlslBgra(c) ((c).bgra)\n";
constexpr int ContextProfile = SDL_GL_CONTEXT_PROFILE_ES, ContextMajor = 3, ContextMinor = 0;
inline void clearDepth(float z) { glClearDepthf(z); }
// WebGL maps no buffers; it copies.
inline bool writeArrayBuffer(GLintptr at, GLsizeiptr bytes, const void* data)
{
    glBufferSubData(GL_ARRAY_BUFFER, at, bytes, data);
    return true;
}
// A context of the version asked for is what the browser gives or nothing.
inline bool glVersionSupported() { return true; }
#else
constexpr GLint DiffuseComponents = GL_BGRA;
constexpr GLenum PixelFormat = GL_BGRA;
constexpr GLenum PixelType = GL_UNSIGNED_INT_8_8_8_8_REV;
constexpr bool ReadBackSwapsRedAndBlue = false;
constexpr const char* GlslHeader = "#version 330 core\n#define GlslBgra(c) (c)\n";
constexpr int ContextProfile = SDL_GL_CONTEXT_PROFILE_CORE, ContextMajor = 3, ContextMinor = 3;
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
inline bool glVersionSupported() { return epoxy_gl_version() >= 33; }
#endif
