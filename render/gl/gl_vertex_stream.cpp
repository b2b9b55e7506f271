/*
 * Works out where a flexible vertex format keeps its attributes, and appends vertex bytes to one
 * fixed-size buffer that gets new storage and starts again at 0 when the next piece does not fit.
 * createVertexStream comes first and leaves the vertex array bound. The arraysEnabled flags mirror
 * that array, so enableStreamArray needs it bound when called.
 */
#include "render/gl/gl_vertex_stream.h"

#include "render/gl/gl_shaders.h"
#include "render/graphics_layer.h"

VertexLayout layoutOf(std::uint32_t fvf)
{
    VertexLayout layout{false, false, -1, -1, -1, 0};
    int offset = 0;
    switch (fvf & FvfPositionMask) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
        offset = 16;
        layout.pretransformed = true;
        break;
    default: return layout;
    }
    // Fields are walked in the order they lie in memory, each moving the offset on. Position,
    // normal and one texture set give normal 12, texCoord 24 and size 32.
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & FvfPointSize) offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & FvfSpecular) offset += 4;
    unsigned textureSets = (fvf >> 8) & 0xF;
    // Offsets may already be filled in here while valid is still false, so callers check valid
    // first.
    if (textureSets > 8) return layout;
    if (textureSets > 0) layout.texCoord = offset;
    // Every set counts as two floats, and only the first one's offset is kept.
    offset += 8 * static_cast<int>(textureSets);
    layout.size = offset;
    layout.valid = true;
    // Cleared last, since the normal's 12 bytes still count in the later offsets and the size.
    if (layout.pretransformed) layout.normal = -1;  // screen vertices are never lit
    return layout;
}

void createVertexStream(GlVertexStream* stream)
{
    glGenVertexArrays(1, &stream->array);
    glGenBuffers(1, &stream->buffer);
    glBindVertexArray(stream->array);
    glBindBuffer(GL_ARRAY_BUFFER, stream->buffer);
    glBufferData(GL_ARRAY_BUFFER, StreamBytes, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(AttributePosition);
    stream->arraysEnabled[AttributePosition] = true;
    // What an attribute reads when the vertex format lacks it: no normal,
    // a white diffuse colour, texture coordinates 0.
    glVertexAttrib3f(AttributeNormal, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(AttributeDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib2f(AttributeTexCoord, 0.0f, 0.0f);
}

void destroyVertexStream(GlVertexStream* stream)
{
    if (stream->array != 0) glDeleteVertexArrays(1, &stream->array);
    if (stream->buffer != 0) glDeleteBuffers(1, &stream->buffer);
    stream->array = stream->buffer = 0;
}

// Parts written once are never written again before the buffer is
// orphaned, so the copy needs no wait for draws still reading the buffer.
GLsizeiptr streamVertices(GlVertexStream* stream, const void* data, GLsizeiptr bytes)
{
    // Rounded up to a multiple of 16: an offset of 20 becomes 32.
    GLsizeiptr at = (stream->offset + 15) & ~static_cast<GLsizeiptr>(15);
    glBindBuffer(GL_ARRAY_BUFFER, stream->buffer);
    if (at + bytes > StreamBytes) {
        glBufferData(GL_ARRAY_BUFFER, StreamBytes, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    if (!writeArrayBuffer(at, bytes, data)) return -1;
    // Moved on only after a successful write, so a failed one uses up no room.
    stream->offset = at + bytes;
    return at;
}

void enableStreamArray(GlVertexStream* stream, GLuint attribute, bool on)
{
    if (stream->arraysEnabled[attribute] == on) return;
    if (on) glEnableVertexAttribArray(attribute);
    else glDisableVertexAttribArray(attribute);
    stream->arraysEnabled[attribute] = on;
}
