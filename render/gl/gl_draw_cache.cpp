#include "render/gl/gl_draw_cache.h"

#include <cmath>
#include <cstring>

// A single triangle, or a flat convex quad of two (a fan or a strip of four
// vertices whose far corners lie on either side of the shared edge, all four
// exactly in one plane): no pixel gets two of its fragments, since a plane's
// picture does not fold over itself, however the quad is clipped.
bool oneTriangleAPixel(const VertexLayout& layout, GLenum mode, int vertexCount, const void* vertices,
                       std::uint32_t stride)
{
    if (vertexCount == 3) return true;
    if (vertexCount != 4 || mode == GL_TRIANGLES) return false;
    float v[4][3];
    for (int i = 0; i < 4; ++i) {
        std::memcpy(v[i], static_cast<const std::uint8_t*>(vertices) + static_cast<std::size_t>(i) * stride, 12);
        if (layout.pretransformed) v[i][2] = 0.0f;  // screen pixels: the quad on the screen itself
    }
    // The shared edge a-b: 0-2 in a fan, 1-2 in a strip; c and d the corners off it.
    int a = mode == GL_TRIANGLE_FAN ? 0 : 1, b = 2, c = mode == GL_TRIANGLE_FAN ? 1 : 0, d = 3;
    auto sub = [&v](int p, int q, float out[3]) {
        for (int k = 0; k < 3; ++k) out[k] = v[p][k] - v[q][k];
    };
    auto cross = [](const float x[3], const float y[3], float out[3]) {
        out[0] = x[1] * y[2] - x[2] * y[1];
        out[1] = x[2] * y[0] - x[0] * y[2];
        out[2] = x[0] * y[1] - x[1] * y[0];
    };
    auto dot = [](const float x[3], const float y[3]) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    float edge[3], toC[3], toD[3], normalC[3], normalD[3];
    sub(b, a, edge);
    sub(c, a, toC);
    sub(d, a, toD);
    cross(edge, toC, normalC);
    cross(edge, toD, normalD);
    if (dot(normalC, toD) != 0.0f) return false;  // not flat
    // Opposite sides, clearly: the two triangles' normals point apart.
    return dot(normalC, normalD) < -0.01f * std::sqrt(dot(normalC, normalC) * dot(normalD, normalD));
}

bool drawCacheCandidate(const PipelineState& s, Cacheable cacheable, const GlRenderTarget& target,
                        const ReferencePath& reference)
{
    bool opaque = !s.blend && s.depthTest && s.depthWrite;
    // The cached render target's depth buffer has 16 bits: for an opaque
    // draw's own nearest fragment to be the frame's, so must the target's.
    bool sameDepth = !target.direct || target.windowDepthBits == 16;
    // Only a textured draw gains: the fetch from the cached render target is
    // cheaper than filtering a texture, not than an interpolated colour.
    return !reference.drawCache && !reference.shaders && target.format == D3DFMT_X8R8G8B8 && s.textured &&
           !s.fromDrawCache && (cacheable == CacheAlways || (cacheable == CacheIfOpaque && opaque && sameDepth));
}

CachedDraw* findCachedDraw(GlDrawCache* cache, const PipelineState& s, const DrawInputs& inputs)
{
    CachedDraw* seen = nullptr;
    CachedDraw* slot = nullptr;
    for (CachedDraw& r : cache->draws) {
        if (r.lastFrame == 0) {
            if (slot == nullptr) slot = &r;
        } else if (sameState(r.state, s) && std::memcmp(&r.inputs, &inputs, sizeof inputs) == 0) {
            seen = &r;
            break;
        }
    }
    if (seen == nullptr) {
        if (slot != nullptr) {
            slot->lastFrame = cache->frameNumber;
            slot->frames = 1;
            slot->state = s;
            slot->inputs = inputs;
        }
        return nullptr;
    }
    if (seen->lastFrame < cache->frameNumber) ++seen->frames;
    seen->lastFrame = cache->frameNumber;
    return seen->colours != 0 || seen->frames >= FramesBeforeCaching ? seen : nullptr;
}

static void dropColours(CachedDraw* draw, GlStateCache* states)
{
    forgetTexture(states, draw->colours);
    glDeleteTextures(1, &draw->colours);
    draw->colours = 0;
}

bool beginCachedTarget(GlDrawCache* cache, CachedDraw* draw, GlStateCache* states, int width, int height, GLuint frame)
{
    int made = 0;
    for (const CachedDraw& other : cache->draws) made += other.colours != 0;
    if (made >= MaxCachedTargets) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (cache->depth == 0) {
        glGenRenderbuffers(1, &cache->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, cache->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    }
    if (draw->framebuffer == 0) glGenFramebuffers(1, &draw->framebuffer);
    glGenTextures(1, &draw->colours);
    cacheBindTexture(states, draw->colours);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, draw->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, draw->colours, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, cache->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        dropColours(draw, states);
        return false;
    }
    invalidateStateCache(states);
    cacheScissorTest(states, false);
    cacheDepthMask(states, true);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    clearDepth(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

bool endCachedTarget(CachedDraw* draw, GlStateCache* states, bool drawn, GLuint frame)
{
    invalidateStateCache(states);
    bool kept = drawn && glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    if (!kept) dropColours(draw, states);
    return kept;
}

static void forgetCachedDraw(CachedDraw& r, GlStateCache* states)
{
    if (r.colours != 0) {
        forgetTexture(states, r.colours);
        glDeleteTextures(1, &r.colours);
    }
    if (r.framebuffer != 0) glDeleteFramebuffers(1, &r.framebuffer);
    r = CachedDraw{};
}

void endDrawCacheFrame(GlDrawCache* cache, GlStateCache* states)
{
    for (CachedDraw& r : cache->draws)
        if (r.lastFrame != 0 && r.lastFrame + 2 <= cache->frameNumber) forgetCachedDraw(r, states);
    ++cache->frameNumber;
}

void forgetDrawCache(GlDrawCache* cache, GlStateCache* states)
{
    for (CachedDraw& r : cache->draws) forgetCachedDraw(r, states);
    if (cache->depth != 0) glDeleteRenderbuffers(1, &cache->depth);
    cache->depth = 0;
}
