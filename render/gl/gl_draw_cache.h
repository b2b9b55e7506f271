// The draw cache: a draw that comes again unchanged frame after frame (the
// table and the ground under a still camera) makes the same fragments every
// time. Seen in three frames, it is drawn alone into a render target of its
// own, and from then on its geometry is drawn fetching each pixel's colour
// from that render target in place of lighting and sampling its texture.
// The depth test and the blending run as before, so whatever lies in front
// still hides it, and the pixels are the same: the render target holds the
// colours quantized to 8 bits as the frame would, which is why only 8-bit
// back buffers take part.
//
// Owns those render targets and their shared depth buffer. It holds names
// of textures and buffers and the back buffer's size, so a texture or mesh
// destroyed, or the back buffer made again, empties it (forgetDrawCache);
// the render targets it deletes it names to the state cache. It keeps the
// bookkeeping only: which draw has a render target, and the render target
// begun and ended; the drawing code (gl_drawing) sends the draw's state
// and runs the draw, into the render target and into the frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/gl/gl_api.h"
#include "render/gl/gl_reference_path.h"
#include "render/gl/gl_render_target.h"
#include "render/gl/gl_state_cache.h"
#include "render/gl/gl_vertex_stream.h"
#include "render/graphics_layer.h"

constexpr int MaxCachedDraws = 32;
constexpr int MaxCachedTargets = 12;            // 1.9 MB each at 800 x 600
constexpr std::size_t CachedVertexBytes = 256;  // a DrawPrimitiveUP with more is never cached
constexpr int FramesBeforeCaching = 3;

// Everything else a draw's fragments depend on: transforms, lighting,
// filtering, the target, and the geometry (a mesh's index range, or the
// bytes of the vertices given). Filled from zero and compared bytewise.
struct DrawInputs {
    D3DMATRIX world, view, projection;
    float ambient[4], lightDiffuse[4], materialDiffuse[4], materialAmbient[4], materialEmissive[4];
    float lightDirection[3];
    std::uint32_t lightOn, magFilter, minFilter, mipFilter, direct, width, height;
    std::uint32_t vertexArray, firstIndex, count, mode, fvf, stride, bytes;
    std::uint8_t vertices[CachedVertexBytes];
};

// Whether a draw can be drawn from a render target of it: never (its inputs
// are not all remembered), when it is opaque and writes depth (its nearest
// fragment wins in the render target as in the frame), or always (no pixel
// gets two of its fragments, so the render target holds each fragment's own
// colour).
enum Cacheable { CacheNever, CacheIfOpaque, CacheAlways };

// A draw seen in one of the last two frames or in this one, and once seen
// in FramesBeforeCaching frames, a render target of it drawn alone: its
// fragments' colours, row 0 the top row. (Two frames, so that frames drawn
// alternately with and without the draw cache, as the benchmark does, keep
// them; three, so that a model standing still for a moment does not get a
// render target it drops at once.)
struct CachedDraw {
    unsigned long lastFrame;  // 0: a free slot
    int frames;               // how many frames drew it
    PipelineState state;
    DrawInputs inputs;
    GLuint colours, framebuffer;  // 0 until made
};

struct GlDrawCache {
    CachedDraw draws[MaxCachedDraws]{};
    GLuint depth = 0;  // the depth buffer every render target is drawn with
    unsigned long frameNumber = 1;
};

// A single triangle, or a flat convex quad of two: no pixel gets two of its
// fragments.
bool oneTriangleAPixel(const VertexLayout& layout, GLenum mode, int vertexCount, const void* vertices,
                       std::uint32_t stride);

// Whether a draw with state `s` may go by the draw cache at all, into this
// target.
bool drawCacheCandidate(const PipelineState& s, Cacheable cacheable, const GlRenderTarget& target,
                        const ReferencePath& reference);

// Notes a candidate draw in this frame. Returns its entry once the draw
// has been seen in FramesBeforeCaching frames: with its render target
// (colours), or without one yet, to be made now (beginCachedTarget); null
// before.
CachedDraw* findCachedDraw(GlDrawCache* cache, const PipelineState& s, const DrawInputs& inputs);

// Makes the draw's render target (width x height, as the back buffer),
// binds it and clears it, ready for the draw alone; false when there is no
// room for another one, or GL would not make it (then `frame`, the frame's
// framebuffer, is bound again).
bool beginCachedTarget(GlDrawCache* cache, CachedDraw* draw, GlStateCache* states, int width, int height, GLuint frame);
// After the draw into it (`drawn`: its state could be sent and it ran):
// binds `frame` again and keeps the render target when GL drew it without
// error, else deletes it. Whether it was kept.
bool endCachedTarget(CachedDraw* draw, GlStateCache* states, bool drawn, GLuint frame);

// At a Present: drops the draws not seen in the last two frames.
void endDrawCacheFrame(GlDrawCache* cache, GlStateCache* states);
void forgetDrawCache(GlDrawCache* cache, GlStateCache* states);
