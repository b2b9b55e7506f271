// The state cache: what GL holds of the pipeline state a draw sets (the
// program, the capabilities, the blend factors, the scissor, the texture
// and the sampler of unit 0), so that a draw sends GL only what differs
// from the last one.
//
// Who may touch what: a draw's state reaches GL only through
// sendPipelineState. Other code that binds a texture (an upload) does so
// through cacheBindTexture, and a texture about to be deleted is named to
// forgetTexture: resources call the cache, the cache never reaches into
// resources. Code that changes the pipeline state behind the cache (the
// copy into the window, a draw cache render target, a change of render
// target that turns the windings over) calls invalidateStateCache, the one
// place that makes the next draw set everything again.
#pragma once
#include "render/gl/gl_api.h"
#include "render/gl/gl_shaders.h"
#include "render/graphics_layer.h"

// What one draw needs from the pipeline.
struct PipelineState {
    bool depthTest, depthWrite, cull, blend, scissor, pretransformed, lighting, textured;
    bool fromDrawCache;  // the colours come from the draw cache's render target (the texture)
    GLenum frontFace, sourceBlend, destinationBlend;
    GLint colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
    GLuint texture, sampler;
    RECT scissorRect;
};

bool sameState(const PipelineState& a, const PipelineState& b);

struct GlStateCache {
    PipelineState applied{};
    bool valid = false;  // false: GL may hold anything, the next draw sets all
    ShaderProgram* program = nullptr;
};

// GL's pipeline state changed behind the cache.
void invalidateStateCache(GlStateCache* cache);

// Whether GL holds `state` already.
bool stateCacheHolds(const GlStateCache& cache, const PipelineState& state);

// A texture bound to be filled: bound and recorded.
void cacheBindTexture(GlStateCache* cache, GLuint texture);
// A texture about to be deleted; GL unbinds it if it is bound.
void forgetTexture(GlStateCache* cache, GLuint texture);

// A clear or the copy setting one of these itself: sent and recorded.
void cacheDepthMask(GlStateCache* cache, bool on);
void cacheScissorTest(GlStateCache* cache, bool on);
// The scissor rectangle was set to one no draw asks for.
void forgetScissorRect(GlStateCache* cache);

// What a draw's state needs to know of the target it draws into: a window
// holds the frame upright, its bottom row first, and turns the windings
// over; the offscreen back buffer holds the top row first.
struct TargetOrientation {
    bool window;
    int height;
};

// The framebuffer row of the frame's row `top` (from the top), for a band
// `rows` high.
inline int targetRow(TargetOrientation target, int top, int rows)
{
    return target.window ? target.height - top - rows : top;
}

// Sends what differs between `state` and what GL holds, drawn with
// `program` into a target of that orientation (whose rows and windings it
// maps).
void sendPipelineState(GlStateCache* cache, const PipelineState& state, ShaderProgram* program,
                       TargetOrientation target);
