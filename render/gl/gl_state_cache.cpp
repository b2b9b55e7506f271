/*
 * Keeps a record of the pipeline state last sent to OpenGL, so that a draw sends only what
 * differs. sendPipelineState compares the wanted state with the record, makes the calls needed,
 * then stores the new state and marks it valid. The small setters serve code that changes one
 * setting outside a draw, and update OpenGL and the record together. Code that changes these
 * settings any other way must invalidate the record, or a later comparison may skip a call that
 * was needed.
 */
#include "render/gl/gl_state_cache.h"

#include <cstring>

// Compared field by field, as padding between fields may differ in equal states; a RECT is four
// integers with no padding, so memcmp does for it. A field added to PipelineState must be added
// here too, or stateCacheHolds would miss its changes.
bool sameState(const PipelineState& a, const PipelineState& b)
{
    return a.depthTest == b.depthTest && a.depthWrite == b.depthWrite && a.cull == b.cull && a.blend == b.blend &&
           a.scissor == b.scissor && a.pretransformed == b.pretransformed && a.lighting == b.lighting &&
           a.textured == b.textured && a.fromDrawCache == b.fromDrawCache && a.frontFace == b.frontFace &&
           a.sourceBlend == b.sourceBlend && a.destinationBlend == b.destinationBlend && a.colourOp == b.colourOp &&
           a.colourArg1 == b.colourArg1 && a.colourArg2 == b.colourArg2 && a.alphaOp == b.alphaOp &&
           a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 && a.texture == b.texture &&
           a.sampler == b.sampler && std::memcmp(&a.scissorRect, &b.scissorRect, sizeof(RECT)) == 0;
}

// The old values stay in the record, but the next sendPipelineState no longer trusts them.
void invalidateStateCache(GlStateCache* cache) { cache->valid = false; }

void cacheBindTexture(GlStateCache* cache, GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    cache->applied.texture = texture;
}

// Deleting a bound texture returns the binding to 0, so the record follows.
void forgetTexture(GlStateCache* cache, GLuint texture)
{
    if (cache->applied.texture == texture) cache->applied.texture = 0;
}

void cacheDepthMask(GlStateCache* cache, bool on)
{
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    cache->applied.depthWrite = on;
}

void cacheScissorTest(GlStateCache* cache, bool on)
{
    if (on) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    cache->applied.scissor = on;
}

// No rectangle within the target has corners of -1, so this one can't match a real one.
void forgetScissorRect(GlStateCache* cache) { cache->applied.scissorRect = RECT{-1, -1, -1, -1}; }

bool stateCacheHolds(const GlStateCache& cache, const PipelineState& state)
{
    return cache.valid && sameState(cache.applied, state);
}

// The record holds the front face and scissor rows as asked for, before they are turned for the
// target. A change of orientation alone therefore looks like no change, and the cache must be
// invalidated when openFrame reports one.
void sendPipelineState(GlStateCache* cache, const PipelineState& s, ShaderProgram* program, TargetOrientation target)
{
    const bool valid = cache->valid;
    // A reference into the cache, so the record may be overwritten only after the last comparison.
    const PipelineState& applied = cache->applied;
    if (!valid || program != cache->program) {
        glUseProgram(program->program);
        cache->program = program;
    }
    auto capability = [valid](GLenum cap, bool on, bool was) {
        if (valid && on == was) return;
        if (on) glEnable(cap);
        else glDisable(cap);
    };
    capability(GL_DEPTH_TEST, s.depthTest, applied.depthTest);
    capability(GL_CULL_FACE, s.cull, applied.cull);
    capability(GL_BLEND, s.blend, applied.blend);
    capability(GL_SCISSOR_TEST, s.scissor, applied.scissor);
    if (!valid || s.depthWrite != applied.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    // Drawn straight into a window the frame is upright, and a winding
    // keeps the sense it has on the screen.
    if (!valid || s.frontFace != applied.frontFace)
        glFrontFace(!target.window ? s.frontFace : s.frontFace == GL_CW ? GL_CCW : GL_CW);
    if (!valid || s.sourceBlend != applied.sourceBlend || s.destinationBlend != applied.destinationBlend)
        glBlendFunc(s.sourceBlend, s.destinationBlend);
    if (s.scissor && (!valid || std::memcmp(&s.scissorRect, &applied.scissorRect, sizeof(RECT)) != 0)) {
        int rows = s.scissorRect.bottom - s.scissorRect.top;
        glScissor(s.scissorRect.left, targetRow(target, s.scissorRect.top, rows),
                  s.scissorRect.right - s.scissorRect.left, rows);
    }
    if (!valid || s.texture != applied.texture) glBindTexture(GL_TEXTURE_2D, s.texture);
    if (!valid || s.sampler != applied.sampler) glBindSampler(0, s.sampler);
    cache->applied = s;
    cache->valid = true;
}
