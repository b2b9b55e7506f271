// A draw's way from the states the game set to GL: the pipeline state it
// asks for, sent through the state cache with its program's uniforms, and
// its vertices, given with the call (through the vertex stream) or a
// font's glyphs. Meshes draw in gl_resources; both go by the draw cache,
// which says where a draw is drawn from, while the draw itself, into the
// frame or into a render target of it, is made here.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "render/gl/gl_device.h"

static GLenum blendFactor(std::uint32_t blend)
{
    switch (blend) {
    case BlendZero: return GL_ZERO;
    case BlendOne: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Whether every pixel of a draw comes out with alpha 1: its texel and
// diffuse alphas, as texture stage 0 combines them.
bool GlDevice::drawsOpaque(const PipelineState& s, bool opaqueVertices) const
{
    bool texelOne = !s.textured || boundTexture->opaque;
    bool diffuseOne = s.lighting ? material.Diffuse.a >= 1.0f : opaqueVertices;
    switch (combineForm(s.alphaOp, s.alphaArg1, s.alphaArg2)) {
    case CombineDiffuse:
    case CombineDiffuseSquared: return diffuseOne;
    case CombineTexel:
    case CombineTexelSquared: return texelOne;
    default: return texelOne && diffuseOne;
    }
}

// opaqueVertices: every vertex's diffuse alpha is 255 (or the vertices have
// no colour, which reads as opaque white).
PipelineState GlDevice::sceneState(bool pretransformed, bool opaqueVertices) const
{
    PipelineState s{};
    s.depthTest = states.zEnable && target.depthBuffer;
    s.depthWrite = states.zWrite;
    // Counter-clockwise on screen is clockwise in the framebuffer, which
    // holds the frame upside down.
    s.cull = states.cullMode == D3DCULL_CW || states.cullMode == D3DCULL_CCW;
    s.frontFace = states.cullMode == D3DCULL_CW ? GL_CW : GL_CCW;
    s.blend = states.alphaBlend;
    s.sourceBlend = blendFactor(states.sourceBlend);
    s.destinationBlend = blendFactor(states.destinationBlend);
    s.scissor = false;
    s.scissorRect = RECT{0, 0, 0, 0};
    s.pretransformed = pretransformed;
    s.lighting = states.lighting && !pretransformed;
    s.textured = boundTexture != nullptr;
    s.texture = boundTexture != nullptr ? boundTexture->name : 0;
    s.sampler = textureSampler;
    s.colourOp = static_cast<GLint>(states.colourOp);
    s.colourArg1 = static_cast<GLint>(states.colourArg1);
    s.colourArg2 = static_cast<GLint>(states.colourArg2);
    s.alphaOp = static_cast<GLint>(states.alphaOp);
    s.alphaArg1 = static_cast<GLint>(states.alphaArg1);
    s.alphaArg2 = static_cast<GLint>(states.alphaArg2);
    // Blending by the source's alpha gives the source itself where that is
    // 1: drawn without blending, the pixels are the same and the pixels
    // under them are not read.
    if (s.blend && s.sourceBlend == GL_SRC_ALPHA && s.destinationBlend == GL_ONE_MINUS_SRC_ALPHA && !reference.blend &&
        drawsOpaque(s, opaqueVertices))
        s.blend = false;
    return s;
}

// Sends what changed since the last draw; false when the draw's shaders
// cannot be had.
bool GlDevice::apply(const PipelineState& s)
{
    openFrame();
    if (samplerDirty) {
        GLenum mag = states.magFilter == FilterPoint ? GL_NEAREST : GL_LINEAR;
        bool nearest = states.minFilter == FilterPoint;
        GLenum min = nearest ? GL_NEAREST : GL_LINEAR;
        if (states.mipFilter == FilterPoint) min = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
        else if (states.mipFilter != FilterNone) min = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        glSamplerParameteri(textureSampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
        glSamplerParameteri(textureSampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
        samplerDirty = false;
    }
    if (stateCacheHolds(cache, s)) return true;
    ShaderProgram* program = programFor(&programs, s, reference);
    if (program == nullptr) return false;
    sendPipelineState(&cache, s, program, orientationOf(target));
    if (reference.shaders && !s.fromDrawCache) sendBranchUniforms(programs, s);
    return true;
}

// Brings the current program's uniforms up to date. The world changes for
// every model, the camera once a frame, the lighting hardly ever.
void GlDevice::uploadUniforms()
{
    ShaderProgram& p = *cache.program;
    if (p.worldVersion != worldVersion) {
        glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
        p.worldVersion = worldVersion;
    }
    if (p.cameraVersion != cameraVersion) {
        glUniformMatrix4fv(p.view, 1, GL_FALSE, &view.m[0][0]);
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, &projection.m[0][0]);
        // Pretransformed vertices are in the game's pixels, whatever the
        // target's are.
        glUniform2f(p.backBufferSize, static_cast<float>(target.gameWidth), static_cast<float>(target.gameHeight));
        glUniform1f(p.targetYScale, target.direct ? 1.0f : -1.0f);
        p.cameraVersion = cameraVersion;
    }
    if (p.lightingVersion != lightingVersion) {
        float a[4];
        colourOf(states.ambient, a);
        glUniform4fv(p.ambient, 1, a);
        glUniform1i(p.lightEnabled, lightEnabled && light.Type == D3DLIGHT_DIRECTIONAL);
        glUniform3fv(p.lightDirection, 1, lightDirection);
        glUniform4fv(p.lightDiffuse, 1, &light.Diffuse.r);
        glUniform4fv(p.materialDiffuse, 1, &material.Diffuse.r);
        glUniform4fv(p.materialAmbient, 1, &material.Ambient.r);
        glUniform4fv(p.materialEmissive, 1, &material.Emissive.r);
        p.lightingVersion = lightingVersion;
    }
}

DrawInputs GlDevice::drawInputs() const
{
    DrawInputs in;
    std::memset(&in, 0, sizeof in);
    in.world = world;
    in.view = view;
    in.projection = projection;
    colourOf(states.ambient, in.ambient);
    std::memcpy(in.lightDiffuse, &light.Diffuse.r, sizeof in.lightDiffuse);
    std::memcpy(in.materialDiffuse, &material.Diffuse.r, sizeof in.materialDiffuse);
    std::memcpy(in.materialAmbient, &material.Ambient.r, sizeof in.materialAmbient);
    std::memcpy(in.materialEmissive, &material.Emissive.r, sizeof in.materialEmissive);
    std::memcpy(in.lightDirection, lightDirection, sizeof in.lightDirection);
    in.lightOn = lightEnabled && light.Type == D3DLIGHT_DIRECTIONAL;
    in.magFilter = states.magFilter;
    in.minFilter = states.minFilter;
    in.mipFilter = states.mipFilter;
    in.direct = target.direct;
    in.width = static_cast<std::uint32_t>(target.width);
    in.height = static_cast<std::uint32_t>(target.height);
    return in;
}

bool GlDevice::drawThroughCache(const PipelineState& s, const DrawInputs& inputs, Cacheable cacheable, DrawIssue issue)
{
    openFrame();
    CachedDraw* cached =
        drawCacheCandidate(s, cacheable, target, reference) ? findCachedDraw(&drawCache, s, inputs) : nullptr;
    if (cached != nullptr && cached->colours == 0 && !drawCachedTarget(*cached, issue)) cached = nullptr;
    if (cached == nullptr) {
        if (!apply(s)) return false;
        uploadUniforms();
        issue.run(issue.context);
        return true;
    }
    PipelineState shown = s;
    shown.fromDrawCache = true;
    shown.texture = cached->colours;
    shown.sampler = textSampler;
    if (!apply(shown)) return false;
    uploadUniforms();
    // The target's rows to the cached render target's, which holds the top
    // row first.
    if (target.direct) glUniform2i(cache.program->cachedRows, target.height - 1, -1);
    else glUniform2i(cache.program->cachedRows, 0, 1);
    issue.run(issue.context);
    return true;
}

// The draw alone, unblended, into its render target, drawn as into the
// offscreen back buffer; false when there is no room for another one or it
// could not be drawn.
bool GlDevice::drawCachedTarget(CachedDraw& draw, DrawIssue issue)
{
    if (!beginCachedTarget(&drawCache, &draw, &cache, target.width, target.height, frameFramebuffer(target)))
        return false;
    bool direct = target.direct;
    target.direct = false;  // rows and windings as in the offscreen back buffer
    ++cameraVersion;
    PipelineState alone = draw.state;
    alone.blend = false;
    bool drawn = apply(alone);
    if (drawn) {
        uploadUniforms();
        issue.run(issue.context);
    }
    target.direct = direct;  // and back
    ++cameraVersion;
    return endCachedTarget(&draw, &cache, drawn, frameFramebuffer(target));
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                  std::uint32_t stride)
{
    VertexLayout layout = layoutOf(fvf);
    if (!layout.valid || vertices == nullptr || primitiveCount == 0 || stride < static_cast<std::uint32_t>(layout.size))
        return D3DERR_INVALIDCALL;
    GLenum mode;
    std::uint64_t vertexCount;
    switch (static_cast<std::uint32_t>(type)) {
    case D3DPT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertexCount = 3ull * primitiveCount;
        break;
    case PrimitiveTriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        vertexCount = primitiveCount + 2ull;
        break;
    case D3DPT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertexCount = primitiveCount + 2ull;
        break;
    default: return D3DERR_INVALIDCALL;
    }
    std::uint64_t bytes = vertexCount * stride;
    if (bytes > static_cast<std::uint64_t>(StreamBytes)) return D3DERR_INVALIDCALL;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;

    bool opaqueVertices = true;
    for (std::uint64_t i = 0; layout.diffuse >= 0 && opaqueVertices && i < vertexCount; ++i)
        opaqueVertices = static_cast<const std::uint8_t*>(vertices)[i * stride + layout.diffuse + 3] == 0xFF;
    bool streamed = true;
    auto issue = [&] {
        glBindVertexArray(stream.array);
        GLsizeiptr at = streamVertices(&stream, vertices, static_cast<GLsizeiptr>(bytes));
        if (at < 0) {
            streamed = false;
            return;
        }
        auto offset = [at](int within) {
            return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at + within));
        };
        GLsizei s = static_cast<GLsizei>(stride);
        glVertexAttribPointer(AttributePosition, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, s, offset(0));
        enableStreamArray(&stream, AttributeNormal, layout.normal >= 0);
        if (layout.normal >= 0) glVertexAttribPointer(AttributeNormal, 3, GL_FLOAT, GL_FALSE, s, offset(layout.normal));
        enableStreamArray(&stream, AttributeDiffuse, layout.diffuse >= 0);
        // D3DCOLOR is ARGB in a 32-bit word: in memory B, G, R, A, which the
        // vertex shader turns round.
        if (layout.diffuse >= 0)
            glVertexAttribPointer(AttributeDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, offset(layout.diffuse));
        enableStreamArray(&stream, AttributeTexCoord, layout.texCoord >= 0);
        if (layout.texCoord >= 0)
            glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, s, offset(layout.texCoord));
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
    };
    DrawInputs inputs = drawInputs();
    bool small = bytes <= CachedVertexBytes;
    if (small) std::memcpy(inputs.vertices, vertices, static_cast<std::size_t>(bytes));
    inputs.mode = mode;
    inputs.count = static_cast<std::uint32_t>(vertexCount);
    inputs.fvf = fvf;
    inputs.stride = stride;
    inputs.bytes = static_cast<std::uint32_t>(bytes);
    // Too many bytes to remember: drawn as it comes.
    Cacheable cacheable = !small ? CacheNever
                          : oneTriangleAPixel(layout, mode, static_cast<int>(vertexCount), vertices, stride)
                              ? CacheAlways
                              : CacheIfOpaque;
    if (!drawThroughCache(sceneState(layout.pretransformed, opaqueVertices), inputs, cacheable, drawIssueOf(issue)))
        return D3DERR_INVALIDCALL;
    return streamed ? D3D_OK : D3DERR_INVALIDCALL;
}

// Text goes over everything: no depth, no culling, blended by the glyph's
// coverage times the colour's alpha, clipped to its rectangle.
void GlDevice::drawText(const GlFont& font, int vertexCount, const RECT& clip)
{
    PipelineState s = sceneState(true, false);
    s.depthTest = false;
    s.cull = false;
    s.blend = true;
    s.sourceBlend = GL_SRC_ALPHA;
    s.destinationBlend = GL_ONE_MINUS_SRC_ALPHA;
    s.scissor = true;
    s.scissorRect = clip;
    s.textured = true;
    s.texture = font.atlasTexture;
    s.sampler = textSampler;
    s.colourOp = s.alphaOp = D3DTOP_MODULATE;
    s.colourArg1 = s.alphaArg1 = D3DTA_TEXTURE;
    s.colourArg2 = s.alphaArg2 = D3DTA_DIFFUSE;
    if (!apply(s)) return;
    uploadUniforms();
    glBindVertexArray(stream.array);
    GLsizeiptr bytes = static_cast<GLsizeiptr>(vertexCount) * static_cast<GLsizeiptr>(sizeof(TextVertex));
    for (GLsizeiptr done = 0; done < bytes;) {
        // A font's whole vertex array may exceed the stream buffer; send it
        // in whole triangles.
        constexpr GLsizeiptr triangles = static_cast<GLsizeiptr>(6 * sizeof(TextVertex));
        GLsizeiptr chunk = std::min(bytes - done, StreamBytes / triangles * triangles);
        GLsizeiptr at = streamVertices(&stream, reinterpret_cast<const char*>(font.vertices.data()) + done, chunk);
        if (at < 0) return;
        auto offset = [at](std::size_t within) {
            return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at) + within);
        };
        GLsizei stride = sizeof(TextVertex);
        glVertexAttribPointer(AttributePosition, 4, GL_FLOAT, GL_FALSE, stride, offset(0));
        enableStreamArray(&stream, AttributeNormal, false);
        enableStreamArray(&stream, AttributeDiffuse, true);
        glVertexAttribPointer(AttributeDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              offset(offsetof(TextVertex, colour)));
        enableStreamArray(&stream, AttributeTexCoord, true);
        glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, u)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(chunk / stride));
        done += chunk;
    }
}
