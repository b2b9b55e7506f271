// The OpenGL 3.3 core backend of our graphics layer (OpenGL ES 3.0 in the
// browser, render/gl_api.h). When the window's
// drawable is exactly the back buffer (its size, 8-bit colour, a depth
// buffer of 16 bits or more) the device draws straight into the window,
// with no copy; otherwise into an offscreen
// back buffer of the requested size (colour plus 16-bit depth) that Present
// scales into the window, keeping the aspect, with black bars beside it.
#include "render/gl_api.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "render/gl_font.h"
#include "render/gl_readback.h"
#include "render/gl_shaders.h"
#include "render/graphics_platform.h"
#include "render/image_data.h"
#include "render/mesh_data.h"
#include "render/picture_scale.h"

namespace {

// States and values the game's layer does not name but that the device
// honours when someone sets them.
constexpr std::uint32_t RenderStateZWriteEnable = 14;
constexpr std::uint32_t TextureOpDisable = 1;
constexpr std::uint32_t TextureOpSelectArg1 = 2;
constexpr std::uint32_t TextureOpSelectArg2 = 3;
constexpr std::uint32_t TextureArgCurrent = 1;
constexpr std::uint32_t FilterNone = 0;
constexpr std::uint32_t FilterPoint = 1;
constexpr std::uint32_t BlendZero = 1;
constexpr std::uint32_t BlendOne = 2;
constexpr std::uint32_t PrimitiveTriangleStrip = 5;
constexpr std::uint32_t FvfPositionMask = 0x00E;
constexpr std::uint32_t FvfPointSize = 0x020;
constexpr std::uint32_t FvfSpecular = 0x080;

constexpr GLsizeiptr StreamBytes = 1 << 20;  // DrawPrimitiveUP and text share it
constexpr int MaxRepeatedDraws = 32;
constexpr int MaxRepeatPictures = 12;         // 1.9 MB each at 800 x 600
constexpr std::size_t RepeatVertexBytes = 256;  // a DrawPrimitiveUP with more is never taken as repeated
constexpr int MaxBackBufferSide = 8192;

struct GlDevice;

// Parts of the frame as the renderer drew it before it was made cheaper on
// software renderers, each brought back by a word in VANTAR_GL_PREVIOUS
// ("shaders", "copy", "clear", "blend", "blit", "scale", "repeat", or
// "all") to measure against: one program with uniform branches for every
// draw; always the offscreen back buffer and its copy; the whole window
// cleared before the copy; opaque draws blended all the same; the copy by
// glBlitFramebuffer; a scaled copy drawn by a software renderer rather than
// by the processor; a draw repeated unchanged shaded again every frame.
struct PreviousFrame {
    bool shaders, copy, clear, blend, blit, scale, repeat;
};

PreviousFrame previousFrameOf(const char* asked) {
    std::string words = asked != nullptr ? asked : "";
    auto has = [&words](const char* word) {
        return words.find(word) != std::string::npos || words.find("all") != std::string::npos;
    };
    return PreviousFrame{has("shaders"), has("copy"), has("clear"), has("blend"),
                         has("blit"), has("scale"), has("repeat")};
}

// Where each attribute of a flexible vertex format sits; -1 when absent.
struct VertexLayout {
    bool valid;
    bool pretransformed;
    int normal, diffuse, texCoord;
    int size;
};

VertexLayout layoutOf(std::uint32_t fvf) {
    VertexLayout layout{false, false, -1, -1, -1, 0};
    int offset = 0;
    switch (fvf & FvfPositionMask) {
        case D3DFVF_XYZ: offset = 12; break;
        case D3DFVF_XYZRHW: offset = 16; layout.pretransformed = true; break;
        default: return layout;
    }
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
    if (textureSets > 8) return layout;
    if (textureSets > 0) layout.texCoord = offset;
    offset += 8 * static_cast<int>(textureSets);
    layout.size = offset;
    layout.valid = true;
    if (layout.pretransformed) layout.normal = -1;  // screen vertices are never lit
    return layout;
}

GLenum blendFactor(std::uint32_t blend) {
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

void colourOf(D3DCOLOR argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// What one draw needs from the pipeline; compared with what was last set so
// that only changes reach GL.
struct PipelineState {
    bool depthTest, depthWrite, cull, blend, scissor, pretransformed, lighting, textured;
    bool repeat;  // the colours come from a picture of the draw (the texture)
    GLenum frontFace, sourceBlend, destinationBlend;
    GLint colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
    GLuint texture, sampler;
    RECT scissorRect;
};

bool sameState(const PipelineState& a, const PipelineState& b) {
    return a.depthTest == b.depthTest && a.depthWrite == b.depthWrite && a.cull == b.cull && a.blend == b.blend &&
           a.scissor == b.scissor && a.pretransformed == b.pretransformed && a.lighting == b.lighting &&
           a.textured == b.textured && a.repeat == b.repeat && a.frontFace == b.frontFace &&
           a.sourceBlend == b.sourceBlend && a.destinationBlend == b.destinationBlend && a.colourOp == b.colourOp &&
           a.colourArg1 == b.colourArg1 && a.colourArg2 == b.colourArg2 && a.alphaOp == b.alphaOp &&
           a.alphaArg1 == b.alphaArg1 && a.alphaArg2 == b.alphaArg2 && a.texture == b.texture &&
           a.sampler == b.sampler &&
           std::memcmp(&a.scissorRect, &b.scissorRect, sizeof(RECT)) == 0;
}

// Everything else a draw's fragments depend on: transforms, lighting,
// filtering, the target, and the geometry (a mesh's index range, or the
// bytes of the vertices given). Filled from zero and compared bytewise.
struct DrawInputs {
    D3DMATRIX world, view, projection;
    float ambient[4], lightDiffuse[4], materialDiffuse[4], materialAmbient[4], materialEmissive[4];
    float lightDirection[3];
    std::uint32_t lightOn, magFilter, minFilter, mipFilter, direct, width, height;
    std::uint32_t vertexArray, firstIndex, count, mode, fvf, stride, bytes;
    std::uint8_t vertices[RepeatVertexBytes];
};

// Whether a draw can be drawn from a picture of it: never (its inputs are
// not all remembered), when it is opaque and writes depth (its nearest
// fragment wins in the picture as in the frame), or always (no pixel gets
// two of its fragments, so the picture holds each fragment's own colour).
enum Repeatable { RepeatNever, RepeatIfOpaque, RepeatAlways };

// A draw seen in one of the last two frames or in this one, and once seen
// in three frames, a picture of it drawn alone: its fragments' colours, row
// 0 the top row. (Two frames, so that frames drawn alternately with and
// without pictures, as the benchmark does, keep them; three, so that a
// model standing still for a moment does not get a picture it drops at once.)
constexpr int FramesBeforePicture = 3;
struct RepeatedDraw {
    unsigned long lastFrame;  // 0: a free slot
    int frames;               // how many frames drew it
    PipelineState state;
    DrawInputs inputs;
    GLuint picture, framebuffer;  // 0 until made
};

// The states the game sets, with Direct3D's defaults.
struct DeviceStates {
    bool zEnable = true;
    bool zWrite = true;
    std::uint32_t cullMode = D3DCULL_CCW;
    bool alphaBlend = false;
    std::uint32_t sourceBlend = BlendOne;
    std::uint32_t destinationBlend = BlendZero;
    bool lighting = true;
    D3DCOLOR ambient = 0;
    std::uint32_t colourOp = D3DTOP_MODULATE, colourArg1 = D3DTA_TEXTURE, colourArg2 = TextureArgCurrent;
    std::uint32_t alphaOp = TextureOpSelectArg1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = TextureArgCurrent;
    std::uint32_t magFilter = FilterPoint, minFilter = FilterPoint, mipFilter = FilterNone;
};

template <typename Interface>
struct Counted : Interface {
    unsigned long references = 1;
    unsigned long AddRef() override { return ++references; }
    unsigned long Release() override {
        unsigned long left = --references;
        if (left == 0) destroy();
        return left;
    }
    virtual void destroy() = 0;
};

struct GlTexture final : Counted<IDirect3DTexture8> {
    GlDevice* device = nullptr;
    GLuint name = 0;
    bool opaque = false;  // every texel's alpha is 255
    void destroy() override;
};

struct GlMesh final : Counted<ID3DXMesh> {
    GlDevice* device = nullptr;
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::vector<MeshSubset> subsets;
    HRESULT DrawSubset(std::uint32_t subset) override;
    void destroy() override;
};

struct GlFont final : Counted<ID3DXFont> {
    GlDevice* device = nullptr;
    GLuint atlasTexture = 0;
    FontAtlas atlas;
    std::vector<TextVertex> vertices;  // sized once, for a full screen of glyphs
    std::int32_t DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                           D3DCOLOR colour) override;
    void destroy() override;
};

struct GlDevice final : Counted<IDirect3DDevice8> {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    bool depthBuffer = true;
    GLuint framebuffer = 0, colourTexture = 0, depthRenderbuffer = 0;
    GLuint streamArray = 0, streamBuffer = 0;
    GLsizeiptr streamOffset = 0;
    GLuint textureSampler = 0, textSampler = 0, copySampler = 0;
    GLuint copyProgram = 0;
    PreviousFrame previous{};
    ShaderProgram programs[ShaderVariantCount]{};  // each made on its first use
    ShaderProgram branching{};                     // when previous.shaders
    ShaderProgram repeatPrograms[VertexForms]{};   // each made on its first use
    ShaderProgram* current = nullptr;
    bool inScene = false;

    // Where this frame draws: opened by its first clear or draw, closed by
    // Present. The window qualifies when its colour is what the back buffer
    // would hold and its depth at least as fine (window systems hand out
    // 24 or 32 bits where 16 are asked; the tests see the same pictures).
    bool frameOpen = false, drawingDirect = false;
    bool windowLikeBackBuffer = false, windowHasDepth = false;
    GLint windowDepthBits = 0;

    // Draws repeated unchanged from frame to frame (drawOrRepeat).
    RepeatedDraw repeats[MaxRepeatedDraws]{};
    GLuint repeatDepth = 0;  // the depth buffer every picture is drawn with
    unsigned long frameNumber = 1;

    // A software renderer fills the scaled copy of a full screen at several
    // times the processor's cost, so there the processor scales the picture
    // into the window's own memory and the window system shows that
    // (surfacePresent) in place of a swap. Given up for good once the window
    // system has no such memory for the window.
    bool softwareRenderer = false, processorScaleRefused = false, surfacePresent = false;
    void* clearedPixels = nullptr;  // the window memory whose bars are black
    int clearedWidth = 0, clearedHeight = 0;
    PictureScale pictureScale;
    std::vector<std::uint32_t> picturePixels;
    std::vector<std::uint16_t> narrowPixels;  // a 16-bit picture as read

    DeviceStates states;
    std::uint32_t fvf = 0;
    GlTexture* boundTexture = nullptr;  // not counted; a texture unbinds itself when it goes
    D3DMATRIX world = identityMatrix(), view = identityMatrix(), projection = identityMatrix();
    D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    bool lightEnabled = false;
    float lightDirection[3] = {0.0f, 0.0f, 1.0f};

    // What GL holds, so that unchanged states are not sent again.
    PipelineState applied{};
    bool appliedValid = false;
    // Bumped at each change; a program holds the values of the versions it
    // has seen.
    unsigned worldVersion = 1, cameraVersion = 1, lightingVersion = 1;
    bool samplerDirty = true;
    bool arraysEnabled[4] = {false, false, false, false};

    // The warm-up's device (createDeviceOnCurrentContext) has no window:
    // it draws on the context current on its thread, into that context's
    // drawable, of the size it had when the device was made.
    int hiddenWidth = 0, hiddenHeight = 0;
    void drawableSize(int* w, int* h) const {
        if (window == nullptr) {
            *w = hiddenWidth;
            *h = hiddenHeight;
        } else {
            SDL_GL_GetDrawableSize(window, w, h);
        }
    }

    bool makeCurrent() {
        if (window == nullptr) return true;
        if (SDL_GL_GetCurrentContext() == context) return true;
        return SDL_GL_MakeCurrent(window, context) == 0;
    }

    bool createBackBuffer(int w, int h, D3DFORMAT colourFormat, bool withDepth);
    void destroyBackBuffer();
    bool initialise();
    void destroy() override;

    void openFrame();
    void copyToWindow();
    bool scaleByProcessor(const PresentArea& area, int drawableWidth, int drawableHeight);
    // The framebuffer row of the picture's row `top`, for a band `rows` high:
    // the offscreen buffer holds the picture top row first, a window bottom first.
    int targetRow(int top, int rows) const { return drawingDirect ? height - top - rows : top; }
    PipelineState sceneState(bool pretransformed, bool opaqueVertices) const;
    bool drawsOpaque(const PipelineState& state, bool opaqueVertices) const;
    ShaderProgram* programFor(const PipelineState& state);
    bool apply(const PipelineState& state);
    void uploadUniforms();
    void enableArray(GLuint attribute, bool on);
    GLsizeiptr stream(const void* data, GLsizeiptr bytes);
    void drawText(const GlFont& font, int vertexCount, const RECT& clip);
    DrawInputs drawInputs() const;
    bool oneTriangleAPixel(const VertexLayout& layout, GLenum mode, int vertexCount, const void* vertices,
                           std::uint32_t stride) const;
    template <typename Issue>
    bool drawOrRepeat(const PipelineState& state, const DrawInputs& inputs, Repeatable repeatable, Issue issue);
    template <typename Issue>
    bool makePicture(RepeatedDraw& draw, Issue& issue);
    void forgetRepeat(RepeatedDraw& draw);
    void forgetRepeats();

    HRESULT Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                  std::uint32_t stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* destination, WindowHandle window,
                    const void* dirtyRegion) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override;
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(std::uint32_t index, std::int32_t enable) override;
    HRESULT SetTexture(std::uint32_t stage, IDirect3DTexture8* texture) override;
    HRESULT SetVertexShader(std::uint32_t fvf) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride) override;
    HRESULT createTextureFromImage(const ImageData& image, IDirect3DTexture8** texture) override;
    HRESULT createMesh(const MeshData& mesh, ID3DXMesh** result) override;
    HRESULT createFont(const LOGFONT& description, ID3DXFont** font) override;
};

// Has no state of its own; Direct3DCreate8 makes it with new, which is why destroy can delete it.
struct GlDirect3D final : Counted<IDirect3D8> {
    HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(unsigned adapter, D3DDEVTYPE type, WindowHandle focusWindow, std::uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;
    void destroy() override { delete this; }
};

// ---- back buffer and device life ----

bool GlDevice::createBackBuffer(int w, int h, D3DFORMAT colourFormat, bool withDepth) {
    glGenFramebuffers(1, &framebuffer);
    // A texture, which the copy to the window samples.
    glGenTextures(1, &colourTexture);
    glBindTexture(GL_TEXTURE_2D, colourTexture);
    if (colourFormat == D3DFMT_R5G6B5)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, w, h, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    appliedValid = false;  // the binding changed behind the cache
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &depthRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroyBackBuffer();
        return false;
    }
    width = w;
    height = h;
    format = colourFormat;
    depthBuffer = withDepth;
    frameOpen = false;  // the next frame picks its target again
    glViewport(0, 0, w, h);
    return true;
}

void GlDevice::destroyBackBuffer() {
    forgetRepeats();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colourTexture != 0) glDeleteTextures(1, &colourTexture);
    if (depthRenderbuffer != 0) glDeleteRenderbuffers(1, &depthRenderbuffer);
    framebuffer = colourTexture = depthRenderbuffer = 0;
}

// The size in bits of one part of the window's framebuffer; 0 when absent.
GLint windowBits(GLenum attachment, GLenum size) {
    GLint type = GL_NONE, bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &bits);
    while (glGetError() != GL_NO_ERROR) {  // a window system that will not say: no straight drawing
        bits = 0;
    }
    return bits;
}

// The variants the game's frames use, made with the device so that a driver
// that refuses the shaders refuses the device.
const ShaderVariant gameVariants[] = {
    {VertexLit, true, CombineModulate, CombineModulate},          // the models
    {VertexTransformed, true, CombineModulate, CombineModulate},  // the ground
    {VertexScreen, true, CombineModulate, CombineModulate},       // text
    {VertexScreen, false, CombineDiffuse, CombineDiffuse},        // bands
};

bool GlDevice::initialise() {
    previous = previousFrameOf(std::getenv("VANTAR_GL_PREVIOUS"));
    if (previous.shaders) {
        if (!createBranchingShaderProgram(&branching)) return false;
    } else {
        for (const ShaderVariant& variant : gameVariants)
            if (!createShaderProgram(variant, &programs[shaderVariantIndex(variant)])) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    windowLikeBackBuffer = windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE) == 8 &&
                           windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE) == 8 &&
                           windowBits(WindowColour, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE) == 8;
    windowDepthBits = windowBits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    windowHasDepth = windowDepthBits >= 16;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    softwareRenderer = renderer != nullptr && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    // The window's memory as the window system has it (shared with the X
    // server where it can be): else SDL would make it a texture of a
    // renderer of its own, on a second context of this window.
    if (softwareRenderer && window != nullptr) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    glGenVertexArrays(1, &streamArray);
    glGenBuffers(1, &streamBuffer);
    glBindVertexArray(streamArray);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, StreamBytes, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(AttributePosition);
    arraysEnabled[AttributePosition] = true;
    // What an attribute reads when the vertex format lacks it: no normal,
    // a white diffuse colour, texture coordinates 0.
    glVertexAttrib3f(AttributeNormal, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(AttributeDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib2f(AttributeTexCoord, 0.0f, 0.0f);

    copyProgram = createCopyProgram();
    if (copyProgram == 0) return false;
    glGenSamplers(1, &textureSampler);
    glGenSamplers(1, &textSampler);
    glGenSamplers(1, &copySampler);
    glSamplerParameteri(copySampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(copySampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(copySampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(copySampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(textSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(textSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(textSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(textSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(textureSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(textureSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glActiveTexture(GL_TEXTURE0);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::destroy() {
    stopPictureScale(&pictureScale);
    if (context != nullptr && makeCurrent()) {
        destroyBackBuffer();
        glUseProgram(0);
        for (ShaderProgram& made : programs) destroyShaderProgram(&made);
        for (ShaderProgram& made : repeatPrograms) destroyShaderProgram(&made);
        destroyShaderProgram(&branching);
        if (streamArray != 0) glDeleteVertexArrays(1, &streamArray);
        if (streamBuffer != 0) glDeleteBuffers(1, &streamBuffer);
        if (textureSampler != 0) glDeleteSamplers(1, &textureSampler);
        if (textSampler != 0) glDeleteSamplers(1, &textSampler);
        if (copySampler != 0) glDeleteSamplers(1, &copySampler);
        if (copyProgram != 0) glDeleteProgram(copyProgram);
        if (window != nullptr) SDL_GL_MakeCurrent(window, nullptr);
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    delete this;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) {
    if (mode == nullptr) return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{800, 600, 0, D3DFMT_X8R8G8B8};
    // The mode holds 800 x 600 by now, so a caller still finds a plausible size in it when the
    // call fails.
    SDL_DisplayMode desktop;
    if (adapter != D3DADAPTER_DEFAULT || SDL_WasInit(SDL_INIT_VIDEO) == 0 ||
        SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return D3DERR_NOTAVAILABLE;
    mode->Width = static_cast<std::uint32_t>(desktop.w);
    mode->Height = static_cast<std::uint32_t>(desktop.h);
    // A negative rate would wrap to a huge unsigned number: -1 would read as 4294967295.
    mode->RefreshRate = static_cast<std::uint32_t>(std::max(desktop.refresh_rate, 0));
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(unsigned adapter, D3DDEVTYPE, WindowHandle focusWindow, std::uint32_t,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (parameters == nullptr || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    WindowHandle handle = parameters->hDeviceWindow != NoWindow ? parameters->hDeviceWindow : focusWindow;
    if (handle == NoWindow) return D3DERR_INVALIDCALL;
    auto* window = static_cast<SDL_Window*>(nativeWindow(handle));
    if (window == nullptr) return D3DERR_INVALIDCALL;

    int w = static_cast<int>(parameters->BackBufferWidth);
    int h = static_cast<int>(parameters->BackBufferHeight);
    if (w == 0 || h == 0) SDL_GetWindowSize(window, w == 0 ? &w : nullptr, h == 0 ? &h : nullptr);
    if (w <= 0 || h <= 0 || w > MaxBackBufferSide || h > MaxBackBufferSide) return D3DERR_INVALIDCALL;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, ContextProfile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, ContextMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, ContextMinor);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return D3DERR_NOTAVAILABLE;
    if (SDL_GL_MakeCurrent(window, context) != 0 || !glVersionSupported()) {
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    // The game paces its own frames; waiting for the display would only add
    // a stall. Some servers refuse this, which is no failure.
    SDL_GL_SetSwapInterval(0);

    auto* made = new (std::nothrow) GlDevice;
    if (made == nullptr) {
        SDL_GL_DeleteContext(context);
        return E_OUTOFMEMORY;
    }
    made->window = window;
    made->context = context;
    D3DFORMAT colourFormat = parameters->BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    if (!made->initialise() ||
        !made->createBackBuffer(w, h, colourFormat, parameters->EnableAutoDepthStencil != 0)) {
        made->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *device = made;
    return D3D_OK;
}

// ---- frame ----

HRESULT GlDevice::Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                        std::uint32_t) {
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    if (rectCount > 0 && rects == nullptr) return D3DERR_INVALIDCALL;
    openFrame();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        float c[4];
        colourOf(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) && depthBuffer) {
        clearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        applied.depthWrite = true;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask == 0) return D3D_OK;
    if (rectCount == 0) {
        glDisable(GL_SCISSOR_TEST);
        applied.scissor = false;
        glClear(mask);
        return D3D_OK;
    }
    glEnable(GL_SCISSOR_TEST);
    applied.scissor = true;
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        int left = std::clamp(rects[i].left, 0, width), right = std::clamp(rects[i].right, 0, width);
        int top = std::clamp(rects[i].top, 0, height), bottom = std::clamp(rects[i].bottom, 0, height);
        if (right <= left || bottom <= top) continue;
        glScissor(left, targetRow(top, bottom - top), right - left, bottom - top);
        glClear(mask);
    }
    applied.scissorRect = RECT{-1, -1, -1, -1};
    return D3D_OK;
}

HRESULT GlDevice::BeginScene() {
    // The scene calls only keep the pairing: a second BeginScene, or an EndScene without a
    // beginning, fails and changes nothing.
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

}  // namespace

PresentArea presentArea(int drawableWidth, int drawableHeight, int backBufferWidth, int backBufferHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0 || backBufferWidth <= 0 || backBufferHeight <= 0)
        return PresentArea{0, 0, 0, 0};
    // Compare the two aspects in integers: the wider of the two decides
    // which side fills.
    long long across = static_cast<long long>(drawableWidth) * backBufferHeight;
    long long down = static_cast<long long>(drawableHeight) * backBufferWidth;
    int w = drawableWidth, h = drawableHeight;
    if (across > down)
        w = static_cast<int>((static_cast<long long>(drawableHeight) * backBufferWidth + backBufferHeight / 2) /
                             backBufferHeight);
    else if (across < down)
        h = static_cast<int>((static_cast<long long>(drawableWidth) * backBufferHeight + backBufferWidth / 2) /
                             backBufferWidth);
    return PresentArea{(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

namespace {

// The frame's target: the window when its drawable is exactly the back
// buffer, else the offscreen back buffer.
void GlDevice::openFrame() {
    if (frameOpen) return;
    frameOpen = true;
    int drawableWidth = 0, drawableHeight = 0;
    drawableSize(&drawableWidth, &drawableHeight);
    bool direct = !previous.copy && drawableWidth == width && drawableHeight == height && format == D3DFMT_X8R8G8B8 &&
                  windowLikeBackBuffer && (!depthBuffer || windowHasDepth);
    if (direct != drawingDirect) {
        drawingDirect = direct;
        appliedValid = false;  // the front face and the scissor rows turn over
        ++cameraVersion;       // and so does targetYScale
    }
    glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : framebuffer);
}

// The offscreen picture scaled into the window. Only the bars beside it are
// cleared: the copy covers the rest. They are cleared at every frame, since
// a window's back buffer holds nothing certain after a swap.
void GlDevice::copyToWindow() {
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    PresentArea area = presentArea(drawableWidth, drawableHeight, width, height);
    bool exact = area.width == width && area.height == height;
    surfacePresent = softwareRenderer && !exact && !previous.scale && !processorScaleRefused &&
                     scaleByProcessor(area, drawableWidth, drawableHeight);
    if (surfacePresent) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Window rows from the bottom.
    int bottom = drawableHeight - area.y - area.height;
    if (previous.clear || area.width <= 0 || area.height <= 0) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        const int bars[4][4] = {{0, 0, area.x, drawableHeight},
                                {area.x + area.width, 0, drawableWidth - area.x - area.width, drawableHeight},
                                {0, 0, drawableWidth, bottom},
                                {0, bottom + area.height, drawableWidth, area.y}};
        glEnable(GL_SCISSOR_TEST);
        for (const auto& bar : bars) {
            if (bar[2] <= 0 || bar[3] <= 0) continue;
            glScissor(bar[0], bar[1], bar[2], bar[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    applied.scissor = false;
    applied.scissorRect = RECT{-1, -1, -1, -1};
    if (area.width > 0 && area.height > 0 && (exact || previous.blit)) {
        // The back buffer holds the picture's top row first; the window's
        // row 0 is its bottom, so the copy turns it over.
        glBlitFramebuffer(0, 0, width, height, area.x, bottom + area.height, area.x + area.width, bottom,
                          GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
    } else if (area.width > 0 && area.height > 0) {
        // Scaled, a textured quad: the software renderer's general blit is
        // several times slower at it, and the pixels are the same.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(copyProgram);
        glBindTexture(GL_TEXTURE_2D, colourTexture);
        glBindSampler(0, copySampler);
        glViewport(area.x, bottom, area.width, area.height);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glViewport(0, 0, width, height);
        appliedValid = false;  // program, texture and capabilities changed behind the cache
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// The picture scaled into the window's memory, which the window system
// shows at the next update. False, with nothing changed, when the window
// has no such memory or not in 32-bit colour.
bool GlDevice::scaleByProcessor(const PresentArea& area, int drawableWidth, int drawableHeight) {
    if (area.width <= 0 || area.height <= 0) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // A window memory of another kind stays that kind: given up for good.
    processorScaleRefused = surface == nullptr || surface->format->BytesPerPixel != 4 ||
                            surface->format->Rmask != 0xff0000u || surface->format->Gmask != 0xff00u ||
                            surface->format->Bmask != 0xffu || SDL_MUSTLOCK(surface);
    // One of another size is a resize on its way: this frame goes by the renderer.
    if (processorScaleRefused || surface->w != drawableWidth || surface->h != drawableHeight) return false;
    if (!preparePictureScale(&pictureScale, width, height, area.width, area.height)) return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    if (format == D3DFMT_R5G6B5) {
        // Read as it is stored, a copy; the renderer's own widening on the
        // way out costs more than the scaling, which widens row by row.
        narrowPixels.resize(pixels);
        glPixelStorei(GL_PACK_ALIGNMENT, 2);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, narrowPixels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    } else {
        picturePixels.resize(pixels);
        readArgbPixels(width, height, picturePixels.data());
    }
    // Black bars, once for each new window memory; the picture covers the
    // rest at every frame.
    if (surface->pixels != clearedPixels || surface->w != clearedWidth || surface->h != clearedHeight) {
        SDL_FillRect(surface, nullptr, 0);
        clearedPixels = surface->pixels;
        clearedWidth = surface->w;
        clearedHeight = surface->h;
    }
    const int pitch = surface->pitch / 4;
    auto* corner = static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::size_t>(area.y) * pitch + area.x;
    if (format == D3DFMT_R5G6B5)
        scaleRgb565Picture(&pictureScale, narrowPixels.data(), corner, pitch);
    else
        scalePicture(&pictureScale, picturePixels.data(), corner, pitch);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, WindowHandle, const void*) {
    if (!makeCurrent()) return D3D_OK;
    openFrame();  // a Present with nothing drawn shows the picture again
    surfacePresent = false;
    if (window == nullptr) {
        glFlush();  // nothing to show: the warm-up only wants the frame's draws made
    } else {
        if (!drawingDirect) copyToWindow();
        if (surfacePresent)
            SDL_UpdateWindowSurface(window);
        else
            SDL_GL_SwapWindow(window);
    }
    frameOpen = false;
    for (RepeatedDraw& r : repeats)
        if (r.lastFrame != 0 && r.lastFrame + 2 <= frameNumber) forgetRepeat(r);
    ++frameNumber;
    return D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr) return D3DERR_INVALIDCALL;
    int w = static_cast<int>(parameters->BackBufferWidth), h = static_cast<int>(parameters->BackBufferHeight);
    if (w == 0) w = width;
    if (h == 0) h = height;
    if (w <= 0 || h <= 0 || w > MaxBackBufferSide || h > MaxBackBufferSide) return D3DERR_INVALIDCALL;
    D3DFORMAT colourFormat = parameters->BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    bool withDepth = parameters->EnableAutoDepthStencil != 0;
    if (w == width && h == height && colourFormat == format && withDepth == depthBuffer) return D3D_OK;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    int oldWidth = width, oldHeight = height;
    D3DFORMAT oldFormat = format;
    bool oldDepth = depthBuffer;
    destroyBackBuffer();
    ++cameraVersion;  // the screen size the shader maps pixels with
    if (createBackBuffer(w, h, colourFormat, withDepth)) return D3D_OK;
    createBackBuffer(oldWidth, oldHeight, oldFormat, oldDepth);
    return D3DERR_NOTAVAILABLE;
}

// ---- states ----

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) {
    // Render states are only stored here, with no GL call, so setting one many times between draws
    // costs next to nothing. The cast lets the switch mix the enum's values with
    // RenderStateZWriteEnable.
    switch (static_cast<std::uint32_t>(state)) {
        case D3DRS_ZENABLE: states.zEnable = value != 0; break;
        case RenderStateZWriteEnable: states.zWrite = value != 0; break;
        case D3DRS_CULLMODE: states.cullMode = value; break;
        case D3DRS_ALPHABLENDENABLE: states.alphaBlend = value != 0; break;
        case D3DRS_SRCBLEND: states.sourceBlend = value; break;
        case D3DRS_DESTBLEND: states.destinationBlend = value; break;
        case D3DRS_LIGHTING: states.lighting = value != 0; break;
        case D3DRS_AMBIENT:
            states.ambient = value;
            // Ambient reaches the shader as a uniform, and a program sends its lighting uniforms
            // again only when its lightingVersion is behind the device's.
            ++lightingVersion;
            break;
        default: break;  // accepted and ignored
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) {
    // Stages 1 to 7 are accepted and ignored; 8 and above do not exist and are refused.
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;  // one stage is all the game uses
    switch (static_cast<std::uint32_t>(type)) {
        case D3DTSS_COLOROP: states.colourOp = value; break;
        case D3DTSS_COLORARG1: states.colourArg1 = value; break;
        case D3DTSS_COLORARG2: states.colourArg2 = value; break;
        case D3DTSS_ALPHAOP: states.alphaOp = value; break;
        case D3DTSS_ALPHAARG1: states.alphaArg1 = value; break;
        case D3DTSS_ALPHAARG2: states.alphaArg2 = value; break;
        // Filters belong to the sampler object, so a change only raises a flag here; the
        // operations and arguments above need none.
        case D3DTSS_MAGFILTER: states.magFilter = value; samplerDirty = true; break;
        case D3DTSS_MINFILTER: states.minFilter = value; samplerDirty = true; break;
        case D3DTSS_MIPFILTER: states.mipFilter = value; samplerDirty = true; break;
        default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (matrix == nullptr) return D3DERR_INVALIDCALL;
    switch (static_cast<std::uint32_t>(state)) {
        // The world matrix has a version of its own, so moving an object does not cause the
        // camera's matrices to be sent again. View and projection share one with the screen size
        // and targetYScale.
        case D3DTS_WORLD: world = *matrix; ++worldVersion; break;
        case D3DTS_VIEW: view = *matrix; ++cameraVersion; break;
        case D3DTS_PROJECTION: projection = *matrix; ++cameraVersion; break;
        default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* newMaterial) {
    if (newMaterial == nullptr) return D3DERR_INVALIDCALL;
    material = *newMaterial;
    // Material, light and ambient share this version, so a change to one sends the whole group
    // again.
    ++lightingVersion;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(std::uint32_t index, const D3DLIGHT8* newLight) {
    if (newLight == nullptr) return D3DERR_INVALIDCALL;
    if (index != 0) return D3D_OK;  // the scene has one light
    if (newLight->Type == D3DLIGHT_DIRECTIONAL) {
        const D3DVECTOR& d = newLight->Direction;
        // The shader takes the dot product with this direction as a cosine, so it must have length
        // 1: (0, -2, 0) is stored as (0, -1, 0).
        float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        // Written as a negation so that NaN fails as well as zero; the second test catches a sum
        // that overflowed to infinity. Nothing has been stored yet, so the former light stays in
        // force.
        if (!(length > 0.0f) || !std::isfinite(length)) return D3DERR_INVALIDCALL;
        lightDirection[0] = d.x / length;
        lightDirection[1] = d.y / length;
        lightDirection[2] = d.z / length;
    }
    light = *newLight;
    ++lightingVersion;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(std::uint32_t index, std::int32_t enable) {
    // Other lights are accepted without effect, matching SetLight.
    if (index == 0) {
        lightEnabled = enable != 0;
        ++lightingVersion;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(std::uint32_t stage, IDirect3DTexture8* texture) {
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;
    // Null is allowed and unbinds. The cast also gives null for a texture of another class, which
    // is why the next test looks at the original pointer. A texture of another device is refused
    // because its GL name means nothing in this context.
    auto* ours = dynamic_cast<GlTexture*>(texture);
    if (texture != nullptr && (ours == nullptr || ours->device != this)) return D3DERR_INVALIDCALL;
    boundTexture = ours;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(std::uint32_t newFvf) {
    // Only vertex formats are accepted, and layoutOf decides which: one without a position it
    // knows, or with more than 8 texture sets, is refused and the former format stays.
    if (!layoutOf(newFvf).valid) return D3DERR_INVALIDCALL;
    fvf = newFvf;
    return D3D_OK;
}

// ---- drawing ----

// Texture stage 0's operation on its two arguments, as the product it makes.
CombineForm combineForm(GLint op, GLint first, GLint second) {
    auto isTexel = [](GLint argument) { return (argument & 15) == static_cast<GLint>(D3DTA_TEXTURE); };
    if (op == TextureOpDisable) return CombineDiffuse;
    if (op == TextureOpSelectArg1) return isTexel(first) ? CombineTexel : CombineDiffuse;
    if (op == TextureOpSelectArg2) return isTexel(second) ? CombineTexel : CombineDiffuse;
    if (isTexel(first) && isTexel(second)) return CombineTexelSquared;
    if (isTexel(first) || isTexel(second)) return CombineModulate;
    return CombineDiffuseSquared;
}

// Whether every pixel of a draw comes out with alpha 1: its texel and
// diffuse alphas, as texture stage 0 combines them.
bool GlDevice::drawsOpaque(const PipelineState& s, bool opaqueVertices) const {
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
PipelineState GlDevice::sceneState(bool pretransformed, bool opaqueVertices) const {
    PipelineState s{};
    s.depthTest = states.zEnable && depthBuffer;
    s.depthWrite = states.zWrite;
    // Counter-clockwise on screen is clockwise in the framebuffer, which
    // holds the picture upside down.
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
    // 1: drawn without blending, the pixels are the same and the picture
    // under them is not read.
    if (s.blend && s.sourceBlend == GL_SRC_ALPHA && s.destinationBlend == GL_ONE_MINUS_SRC_ALPHA && !previous.blend &&
        drawsOpaque(s, opaqueVertices))
        s.blend = false;
    return s;
}

// Without a texture the texel is opaque white: a product with it is the
// other factor, which folds variants that would compute the same.
CombineForm untextured(CombineForm form) {
    if (form == CombineModulate) return CombineDiffuse;
    if (form == CombineTexelSquared) return CombineTexel;
    return form;
}

ShaderProgram* GlDevice::programFor(const PipelineState& s) {
    if (s.repeat) {
        VertexForm form = s.pretransformed ? VertexScreen : s.lighting ? VertexLit : VertexTransformed;
        ShaderProgram& made = repeatPrograms[form];
        if (made.program == 0 && !createRepeatProgram(form, &made)) return nullptr;
        return &made;
    }
    if (previous.shaders) {
        if (branching.program == 0 && !createBranchingShaderProgram(&branching)) return nullptr;
        return &branching;
    }
    ShaderVariant variant{s.pretransformed ? VertexScreen : s.lighting ? VertexLit : VertexTransformed, s.textured,
                          combineForm(s.colourOp, s.colourArg1, s.colourArg2),
                          combineForm(s.alphaOp, s.alphaArg1, s.alphaArg2)};
    if (!variant.textured) {
        variant.colour = untextured(variant.colour);
        variant.alpha = untextured(variant.alpha);
    }
    ShaderProgram& made = programs[shaderVariantIndex(variant)];
    if (made.program == 0 && !createShaderProgram(variant, &made)) return nullptr;
    return &made;
}

// Sends what changed since the last draw; false when the draw's shaders
// cannot be had.
bool GlDevice::apply(const PipelineState& s) {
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
    if (appliedValid && sameState(applied, s)) return true;
    ShaderProgram* program = programFor(s);
    if (program == nullptr) return false;
    if (!appliedValid || program != current) {
        glUseProgram(program->program);
        current = program;
    }
    auto capability = [this](GLenum cap, bool on, bool was) {
        if (appliedValid && on == was) return;
        if (on) glEnable(cap);
        else glDisable(cap);
    };
    capability(GL_DEPTH_TEST, s.depthTest, applied.depthTest);
    capability(GL_CULL_FACE, s.cull, applied.cull);
    capability(GL_BLEND, s.blend, applied.blend);
    capability(GL_SCISSOR_TEST, s.scissor, applied.scissor);
    if (!appliedValid || s.depthWrite != applied.depthWrite) glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    // Drawn straight into a window the picture is upright, and a winding
    // keeps the sense it has on the screen.
    if (!appliedValid || s.frontFace != applied.frontFace)
        glFrontFace(!drawingDirect ? s.frontFace : s.frontFace == GL_CW ? GL_CCW : GL_CW);
    if (!appliedValid || s.sourceBlend != applied.sourceBlend || s.destinationBlend != applied.destinationBlend)
        glBlendFunc(s.sourceBlend, s.destinationBlend);
    if (s.scissor && (!appliedValid || std::memcmp(&s.scissorRect, &applied.scissorRect, sizeof(RECT)) != 0)) {
        int rows = s.scissorRect.bottom - s.scissorRect.top;
        glScissor(s.scissorRect.left, targetRow(s.scissorRect.top, rows), s.scissorRect.right - s.scissorRect.left,
                  rows);
    }
    if (!appliedValid || s.texture != applied.texture) glBindTexture(GL_TEXTURE_2D, s.texture);
    if (!appliedValid || s.sampler != applied.sampler) glBindSampler(0, s.sampler);
    if (previous.shaders && !s.repeat) {
        // The one program decides each draw's work by these.
        glUniform1i(branching.pretransformed, s.pretransformed);
        glUniform1i(branching.lighting, s.lighting);
        glUniform1i(branching.textured, s.textured);
        glUniform1i(branching.colourOp, s.colourOp);
        glUniform1i(branching.colourArg1, s.colourArg1);
        glUniform1i(branching.colourArg2, s.colourArg2);
        glUniform1i(branching.alphaOp, s.alphaOp);
        glUniform1i(branching.alphaArg1, s.alphaArg1);
        glUniform1i(branching.alphaArg2, s.alphaArg2);
    }
    applied = s;
    appliedValid = true;
    return true;
}

// Brings the current program's uniforms up to date. The world changes for
// every model, the camera once a frame, the lighting hardly ever.
void GlDevice::uploadUniforms() {
    ShaderProgram& p = *current;
    if (p.worldVersion != worldVersion) {
        glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
        p.worldVersion = worldVersion;
    }
    if (p.cameraVersion != cameraVersion) {
        glUniformMatrix4fv(p.view, 1, GL_FALSE, &view.m[0][0]);
        glUniformMatrix4fv(p.projection, 1, GL_FALSE, &projection.m[0][0]);
        glUniform2f(p.backBufferSize, static_cast<float>(width), static_cast<float>(height));
        glUniform1f(p.targetYScale, drawingDirect ? 1.0f : -1.0f);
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

void GlDevice::enableArray(GLuint attribute, bool on) {
    if (arraysEnabled[attribute] == on) return;
    if (on) glEnableVertexAttribArray(attribute);
    else glDisableVertexAttribArray(attribute);
    arraysEnabled[attribute] = on;
}

// Appends to the stream buffer and returns where the bytes went. Parts
// written once are never written again before the buffer is orphaned, so
// the copy needs no wait for draws still reading the buffer.
GLsizeiptr GlDevice::stream(const void* data, GLsizeiptr bytes) {
    GLsizeiptr at = (streamOffset + 15) & ~static_cast<GLsizeiptr>(15);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
    if (at + bytes > StreamBytes) {
        glBufferData(GL_ARRAY_BUFFER, StreamBytes, nullptr, GL_STREAM_DRAW);
        at = 0;
    }
    if (!writeArrayBuffer(at, bytes, data)) return -1;
    streamOffset = at + bytes;
    return at;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                  std::uint32_t stride) {
    VertexLayout layout = layoutOf(fvf);
    if (!layout.valid || vertices == nullptr || primitiveCount == 0 || stride < static_cast<std::uint32_t>(layout.size))
        return D3DERR_INVALIDCALL;
    GLenum mode;
    std::uint64_t vertexCount;
    switch (static_cast<std::uint32_t>(type)) {
        case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; vertexCount = 3ull * primitiveCount; break;
        case PrimitiveTriangleStrip: mode = GL_TRIANGLE_STRIP; vertexCount = primitiveCount + 2ull; break;
        case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertexCount = primitiveCount + 2ull; break;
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
        glBindVertexArray(streamArray);
        GLsizeiptr at = stream(vertices, static_cast<GLsizeiptr>(bytes));
        if (at < 0) {
            streamed = false;
            return;
        }
        auto offset = [at](int within) {
            return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at + within));
        };
        GLsizei s = static_cast<GLsizei>(stride);
        glVertexAttribPointer(AttributePosition, layout.pretransformed ? 4 : 3, GL_FLOAT, GL_FALSE, s, offset(0));
        enableArray(AttributeNormal, layout.normal >= 0);
        if (layout.normal >= 0)
            glVertexAttribPointer(AttributeNormal, 3, GL_FLOAT, GL_FALSE, s, offset(layout.normal));
        enableArray(AttributeDiffuse, layout.diffuse >= 0);
        // D3DCOLOR is ARGB in a 32-bit word: in memory B, G, R, A, which the
        // vertex shader turns round.
        if (layout.diffuse >= 0)
            glVertexAttribPointer(AttributeDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, offset(layout.diffuse));
        enableArray(AttributeTexCoord, layout.texCoord >= 0);
        if (layout.texCoord >= 0)
            glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, s, offset(layout.texCoord));
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
    };
    DrawInputs inputs = drawInputs();
    bool small = bytes <= RepeatVertexBytes;
    if (small) std::memcpy(inputs.vertices, vertices, static_cast<std::size_t>(bytes));
    inputs.mode = mode;
    inputs.count = static_cast<std::uint32_t>(vertexCount);
    inputs.fvf = fvf;
    inputs.stride = stride;
    inputs.bytes = static_cast<std::uint32_t>(bytes);
    // Too many bytes to remember: drawn as it comes.
    Repeatable repeatable = !small ? RepeatNever
                            : oneTriangleAPixel(layout, mode, static_cast<int>(vertexCount), vertices, stride)
                                ? RepeatAlways
                                : RepeatIfOpaque;
    if (!drawOrRepeat(sceneState(layout.pretransformed, opaqueVertices), inputs, repeatable, issue))
        return D3DERR_INVALIDCALL;
    return streamed ? D3D_OK : D3DERR_INVALIDCALL;
}

// Text goes over everything: no depth, no culling, blended by the glyph's
// coverage times the colour's alpha, clipped to its rectangle.
void GlDevice::drawText(const GlFont& font, int vertexCount, const RECT& clip) {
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
    glBindVertexArray(streamArray);
    GLsizeiptr bytes = static_cast<GLsizeiptr>(vertexCount) * static_cast<GLsizeiptr>(sizeof(TextVertex));
    for (GLsizeiptr done = 0; done < bytes;) {
        // A font's whole vertex array may exceed the stream buffer; send it
        // in whole triangles.
        constexpr GLsizeiptr triangles = static_cast<GLsizeiptr>(6 * sizeof(TextVertex));
        GLsizeiptr chunk = std::min(bytes - done, StreamBytes / triangles * triangles);
        GLsizeiptr at = stream(reinterpret_cast<const char*>(font.vertices.data()) + done, chunk);
        if (at < 0) return;
        auto offset = [at](std::size_t within) {
            return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at) + within);
        };
        GLsizei stride = sizeof(TextVertex);
        glVertexAttribPointer(AttributePosition, 4, GL_FLOAT, GL_FALSE, stride, offset(0));
        enableArray(AttributeNormal, false);
        enableArray(AttributeDiffuse, true);
        glVertexAttribPointer(AttributeDiffuse, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              offset(offsetof(TextVertex, colour)));
        enableArray(AttributeTexCoord, true);
        glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, u)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(chunk / stride));
        done += chunk;
    }
}

// ---- repeated draws ----
//
// A draw that comes again unchanged frame after frame (the table and the
// ground under a still camera) makes the same fragments every time. Seen in
// three frames, it is drawn alone into a picture of its own, and from then
// on its geometry is drawn fetching each pixel's colour from that picture in
// place of lighting and sampling its texture. The depth test and the blending run
// as before, so whatever lies in front still hides it, and the pixels are
// the same: the picture holds the colours quantized to 8 bits as the frame
// would, which is why only 8-bit targets take part.

DrawInputs GlDevice::drawInputs() const {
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
    in.direct = drawingDirect;
    in.width = static_cast<std::uint32_t>(width);
    in.height = static_cast<std::uint32_t>(height);
    return in;
}

// A single triangle, or a flat convex quad of two (a fan or a strip of four
// vertices whose far corners lie on either side of the shared edge, all four
// exactly in one plane): no pixel gets two of its fragments, since a plane's
// picture does not fold over itself, however the quad is clipped.
bool GlDevice::oneTriangleAPixel(const VertexLayout& layout, GLenum mode, int vertexCount, const void* vertices,
                                 std::uint32_t stride) const {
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

template <typename Issue>
bool GlDevice::drawOrRepeat(const PipelineState& s, const DrawInputs& inputs, Repeatable repeatable, Issue issue) {
    openFrame();
    bool opaque = !s.blend && s.depthTest && s.depthWrite;
    // The picture's depth buffer has 16 bits: for an opaque draw's own
    // nearest fragment to be the frame's, so must the target's.
    bool sameDepth = !drawingDirect || windowDepthBits == 16;
    // Only a textured draw gains: the picture's fetch is cheaper than
    // filtering a texture, not than an interpolated colour.
    bool candidate = !previous.repeat && !previous.shaders && format == D3DFMT_X8R8G8B8 && s.textured &&
                     !s.repeat && (repeatable == RepeatAlways || (repeatable == RepeatIfOpaque && opaque && sameDepth));
    RepeatedDraw* seen = nullptr;
    RepeatedDraw* slot = nullptr;
    for (RepeatedDraw& r : repeats) {
        if (!candidate) break;
        if (r.lastFrame == 0) {
            if (slot == nullptr) slot = &r;
        } else if (sameState(r.state, s) && std::memcmp(&r.inputs, &inputs, sizeof inputs) == 0) {
            seen = &r;
            break;
        }
    }
    if (seen == nullptr && slot != nullptr) {
        slot->lastFrame = frameNumber;
        slot->frames = 1;
        slot->state = s;
        slot->inputs = inputs;
    }
    if (seen != nullptr) {
        // Seen in enough frames: a picture, when there is room for one.
        if (seen->lastFrame < frameNumber) ++seen->frames;
        seen->lastFrame = frameNumber;
        if (seen->picture == 0 && (seen->frames < FramesBeforePicture || !makePicture(*seen, issue))) seen = nullptr;
    }
    if (seen == nullptr) {
        if (!apply(s)) return false;
        uploadUniforms();
        issue();
        return true;
    }
    PipelineState shown = s;
    shown.repeat = true;
    shown.texture = seen->picture;
    shown.sampler = textSampler;
    if (!apply(shown)) return false;
    uploadUniforms();
    // The target's rows to the picture's, which holds the top row first.
    if (drawingDirect) glUniform2i(current->repeatRows, height - 1, -1);
    else glUniform2i(current->repeatRows, 0, 1);
    issue();
    return true;
}

// The draw alone, unblended, into its picture, drawn as into the offscreen
// back buffer; false when there is no room for another picture.
template <typename Issue>
bool GlDevice::makePicture(RepeatedDraw& r, Issue& issue) {
    int pictures = 0;
    for (const RepeatedDraw& other : repeats) pictures += other.picture != 0;
    if (pictures >= MaxRepeatPictures) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (repeatDepth == 0) {
        glGenRenderbuffers(1, &repeatDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, repeatDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    }
    if (r.framebuffer == 0) glGenFramebuffers(1, &r.framebuffer);
    glGenTextures(1, &r.picture);
    glBindTexture(GL_TEXTURE_2D, r.picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, r.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.picture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, repeatDepth);
    appliedValid = false;  // the texture binding changed behind the cache
    bool made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (made) {
        bool direct = drawingDirect;
        drawingDirect = false;  // rows and windings as in the offscreen back buffer
        ++cameraVersion;
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        clearDepth(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PipelineState alone = r.state;
        alone.blend = false;
        made = apply(alone);
        if (made) {
            uploadUniforms();
            issue();
        }
        drawingDirect = direct;
        ++cameraVersion;
        appliedValid = false;
        made = made && glGetError() == GL_NO_ERROR;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawingDirect ? 0 : framebuffer);
    if (!made) {
        glDeleteTextures(1, &r.picture);
        r.picture = 0;
    }
    return made;
}

void GlDevice::forgetRepeat(RepeatedDraw& r) {
    if (r.picture != 0) glDeleteTextures(1, &r.picture);
    if (r.framebuffer != 0) glDeleteFramebuffers(1, &r.framebuffer);
    r = RepeatedDraw{};
    appliedValid = false;  // a picture may have been the bound texture
}

// Pictures hold names of textures and buffers, and the target's size.
void GlDevice::forgetRepeats() {
    for (RepeatedDraw& r : repeats) forgetRepeat(r);
    if (repeatDepth != 0) glDeleteRenderbuffers(1, &repeatDepth);
    repeatDepth = 0;
    appliedValid = false;
}

// ---- textures ----

void GlTexture::destroy() {
    if (device->boundTexture == this) device->boundTexture = nullptr;
    if (device->makeCurrent()) {
        device->forgetRepeats();  // its name may come back for another texture
        if (device->applied.texture == name) device->appliedValid = false;
        glDeleteTextures(1, &name);
    }
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

bool validImage(const ImageData& image, int maxSide) {
    return image.width > 0 && image.height > 0 && image.width <= static_cast<std::uint32_t>(maxSide) &&
           image.height <= static_cast<std::uint32_t>(maxSide) &&
           image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
}

HRESULT GlDevice::createTextureFromImage(const ImageData& image, IDirect3DTexture8** texture) {
    if (texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (!validImage(image, maxSide)) return D3DERR_INVALIDCALL;
    std::vector<ImageData> chain = makeMipChain(image);
    for (const ImageData& level : chain)
        if (!validImage(level, maxSide)) return D3DERR_INVALIDCALL;

    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows go up from the top, so v = 0 is the image's top row.
    uploadArgbTexture(0, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), image.pixels.data());
    for (std::size_t i = 0; i < chain.size(); ++i)
        uploadArgbTexture(static_cast<GLint>(i + 1), static_cast<GLsizei>(chain[i].width),
                          static_cast<GLsizei>(chain[i].height), chain[i].pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(chain.size()));
    bool ok = glGetError() == GL_NO_ERROR;
    appliedValid = false;  // the binding changed behind the cache
    auto* made = ok ? new (std::nothrow) GlTexture : nullptr;
    if (made == nullptr) {
        glDeleteTextures(1, &name);
        return E_OUTOFMEMORY;
    }
    made->device = this;
    made->name = name;
    // The smaller levels average the first, so they are opaque with it.
    made->opaque = std::all_of(image.pixels.begin(), image.pixels.end(),
                               [](std::uint32_t argb) { return argb >> 24 == 0xFF; });
    AddRef();
    *texture = made;
    return D3D_OK;
}

// ---- meshes ----

void GlMesh::destroy() {
    if (device->makeCurrent()) {
        device->forgetRepeats();  // and its buffers' names for another mesh
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glBindVertexArray(device->streamArray);
    }
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

HRESULT GlMesh::DrawSubset(std::uint32_t subset) {
    if (subset >= subsets.size()) return D3DERR_INVALIDCALL;
    if (!device->makeCurrent()) return D3DERR_INVALIDCALL;
    const MeshSubset& part = subsets[subset];
    if (part.indexCount == 0) return D3D_OK;
    DrawInputs inputs = device->drawInputs();
    inputs.vertexArray = vertexArray;
    inputs.firstIndex = part.firstIndex;
    inputs.count = part.indexCount;
    inputs.mode = GL_TRIANGLES;
    auto issue = [this, &part] {
        glBindVertexArray(vertexArray);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(part.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(part.firstIndex) *
                                                     sizeof(std::uint32_t)));
        glBindVertexArray(device->streamArray);
    };
    // Mesh vertices have no colour of their own.
    return device->drawOrRepeat(device->sceneState(false, true), inputs, RepeatIfOpaque, issue) ? D3D_OK
                                                                                               : D3DERR_INVALIDCALL;
}

bool validMesh(const MeshData& mesh) {
    if (mesh.vertices.empty() || mesh.indices.empty() || mesh.subsets.empty()) return false;
    if (mesh.vertices.size() > 0x7FFFFFFFu || mesh.indices.size() > 0x7FFFFFFFu) return false;
    for (std::uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) return false;
    for (const MeshSubset& subset : mesh.subsets) {
        std::uint64_t end = static_cast<std::uint64_t>(subset.firstIndex) + subset.indexCount;
        if (subset.indexCount % 3 != 0 || end > mesh.indices.size()) return false;
    }
    return true;
}

HRESULT GlDevice::createMesh(const MeshData& mesh, ID3DXMesh** result) {
    if (result == nullptr) return D3DERR_INVALIDCALL;
    *result = nullptr;
    if (!validMesh(mesh)) return D3DERR_INVALIDCALL;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    auto* made = new (std::nothrow) GlMesh;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->subsets = mesh.subsets;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenVertexArrays(1, &made->vertexArray);
    glGenBuffers(1, &made->vertexBuffer);
    glGenBuffers(1, &made->indexBuffer);
    glBindVertexArray(made->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, made->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(AttributePosition);
    glVertexAttribPointer(AttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, x)));
    glEnableVertexAttribArray(AttributeNormal);
    glVertexAttribPointer(AttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(AttributeTexCoord);
    glVertexAttribPointer(AttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, u)));
    glBindVertexArray(streamArray);
    made->device = this;
    AddRef();
    if (glGetError() != GL_NO_ERROR) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *result = made;
    return D3D_OK;
}

// ---- fonts ----

void GlFont::destroy() {
    if (device->makeCurrent()) {
        if (device->applied.texture == atlasTexture) device->appliedValid = false;
        glDeleteTextures(1, &atlasTexture);
    }
    GlDevice* owner = device;
    delete this;
    owner->Release();
}

std::int32_t GlFont::DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                               D3DCOLOR colour) {
    if (text == nullptr || rect == nullptr || !device->makeCurrent()) return 0;
    int lines = 0;
    int vertexCount = layoutText(atlas, text, count, *rect, format, colour, vertices.data(),
                                 static_cast<int>(vertices.size()), &lines);
    RECT clip{std::clamp(rect->left, 0, device->width), std::clamp(rect->top, 0, device->height),
              std::clamp(rect->right, 0, device->width), std::clamp(rect->bottom, 0, device->height)};
    if (vertexCount > 0 && clip.right > clip.left && clip.bottom > clip.top) device->drawText(*this, vertexCount, clip);
    return lines * atlas.cellHeight;
}

HRESULT GlDevice::createFont(const LOGFONT& description, ID3DXFont** font) {
    if (font == nullptr) return D3DERR_INVALIDCALL;
    *font = nullptr;
    const int cellHeight = cellHeightOf(description);
    if (cellHeight > 512) return D3DERR_INVALIDCALL;
    FontAtlas atlas;
    // The prepared atlases are the game window's: the warm-up's device makes its own.
    const bool wasPrepared = window != nullptr && takePreparedFontAtlas(description, &atlas);
    std::string file;
    if (!wasPrepared && !findFixedPitchFace(description, &file)) return E_FAIL;
    auto* made = new (std::nothrow) GlFont;
    if (made == nullptr) return E_OUTOFMEMORY;
    made->device = this;
    AddRef();
    if (wasPrepared) made->atlas = std::move(atlas);
    if ((!wasPrepared && !buildFontAtlas(file.c_str(), cellHeight, description.lfWeight >= 600,
                                         description.lfItalic != 0, &made->atlas)) ||
        !makeCurrent()) {
        made->Release();
        return E_FAIL;
    }
    made->vertices.resize(static_cast<std::size_t>(textVertexCapacity(made->atlas, width, height)));
    // The atlas holds coverage; the texture is white with that as alpha, so
    // the usual modulate by the text colour gives the text.
    std::vector<std::uint32_t> texels(made->atlas.coverage.size());
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<std::uint32_t>(made->atlas.coverage[i]) << 24 | 0x00FFFFFFu;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &made->atlasTexture);
    glBindTexture(GL_TEXTURE_2D, made->atlasTexture);
    uploadArgbTexture(0, made->atlas.width, made->atlas.height, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    appliedValid = false;
    if (glGetError() != GL_NO_ERROR) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *font = made;
    return D3D_OK;
}

}  // namespace

IDirect3D8* Direct3DCreate8(unsigned sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    // Running out of memory gives null, the same answer as a wrong SDK version.
    return new (std::nothrow) GlDirect3D;
}

namespace {

// A framebuffer's w x h pixels into *image, rows from the top. Row 0 of the
// offscreen buffer is the picture's top row already; a window's
// (framebuffer 0) is its bottom row.
bool readFramebuffer(const GlDevice& device, GLuint framebuffer, int w, int h, ImageData* image) {
    image->width = static_cast<std::uint32_t>(w);
    image->height = static_cast<std::uint32_t>(h);
    image->pixels.assign(static_cast<std::size_t>(w) * h, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    readArgbPixels(w, h, image->pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device.drawingDirect ? 0 : device.framebuffer);
    if (framebuffer == 0)
        for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(image->pixels.begin() + top * w, image->pixels.begin() + (top + 1) * w,
                             image->pixels.begin() + bottom * w);
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

bool readBackBuffer(IDirect3DDevice8* device, ImageData* image) {
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || image == nullptr || !ours->makeCurrent()) return false;
    return readFramebuffer(*ours, ours->drawingDirect ? 0 : ours->framebuffer, ours->width, ours->height, image);
}

bool readWindow(IDirect3DDevice8* device, ImageData* image) {
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || image == nullptr || !ours->makeCurrent()) return false;
    if (ours->surfacePresent) {
        SDL_Surface* surface = SDL_GetWindowSurface(ours->window);
        if (surface == nullptr) return false;
        image->width = static_cast<std::uint32_t>(surface->w);
        image->height = static_cast<std::uint32_t>(surface->h);
        image->pixels.resize(static_cast<std::size_t>(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * surface->w,
                        static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch,
                        static_cast<std::size_t>(surface->w) * 4);
        return true;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(ours->window, &w, &h);
    return readFramebuffer(*ours, 0, w, h, image);
}

void finishDrawing(IDirect3DDevice8* device) {
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours != nullptr && ours->makeCurrent()) glFinish();
}

void useFramePath(IDirect3DDevice8* device, const char* previousParts) {
    auto* ours = dynamic_cast<GlDevice*>(device);
    if (ours == nullptr || !ours->makeCurrent()) return;
    ours->previous = previousFrameOf(previousParts);
    ours->frameOpen = false;
    ours->appliedValid = false;
}

IDirect3DDevice8* createDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& parameters) {
    if (!glVersionSupported()) return nullptr;
    GLint viewport[4] = {0, 0, 0, 0};  // a context's first viewport is its drawable
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto* made = new (std::nothrow) GlDevice;
    if (made == nullptr) return nullptr;
    made->hiddenWidth = viewport[2];
    made->hiddenHeight = viewport[3];
    D3DFORMAT colourFormat = parameters.BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    if (!made->initialise() ||
        !made->createBackBuffer(static_cast<int>(parameters.BackBufferWidth), static_cast<int>(parameters.BackBufferHeight),
                                colourFormat, parameters.EnableAutoDepthStencil != 0)) {
        made->Release();
        return nullptr;
    }
    return made;
}
