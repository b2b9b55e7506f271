// The vertex stream: one buffer that the vertices given with each
// DrawPrimitiveUP and each text's glyphs are appended to, in its own vertex
// array, and where the attributes of a flexible vertex format sit in them.
// Owns that buffer and vertex array and which of its attribute arrays are
// enabled; a mesh, drawn from its own vertex array, binds this one back.
#pragma once
#include <cstdint>

#include "render/gl/gl_api.h"

constexpr GLsizeiptr StreamBytes = 1 << 20;  // DrawPrimitiveUP and text share it

constexpr std::uint32_t FvfPositionMask = 0x00E;
constexpr std::uint32_t FvfPointSize = 0x020;
constexpr std::uint32_t FvfSpecular = 0x080;

// Where each attribute of a flexible vertex format sits; -1 when absent.
struct VertexLayout {
    bool valid;
    bool pretransformed;
    int normal, diffuse, texCoord;
    int size;
};

VertexLayout layoutOf(std::uint32_t fvf);

struct GlVertexStream {
    GLuint array = 0, buffer = 0;
    GLsizeiptr offset = 0;
    bool arraysEnabled[4] = {false, false, false, false};
};

// Made with the device; leaves its vertex array bound.
void createVertexStream(GlVertexStream* stream);
void destroyVertexStream(GlVertexStream* stream);

// Appends to the stream buffer (bound as the array buffer) and returns where
// the bytes went; -1 when they could not be written.
GLsizeiptr streamVertices(GlVertexStream* stream, const void* data, GLsizeiptr bytes);
void enableStreamArray(GlVertexStream* stream, GLuint attribute, bool on);
