// The OpenGL backend's device and its resources as the backend's own files
// see them. GlDevice keeps the device interface (graphics_layer.h) and
// the states the game sets, and hands each job to its piece: the state
// cache (gl_state_cache), the programs (gl_programs), the vertex stream
// (gl_vertex_stream), the render target (gl_render_target), the present
// (gl_present) and the draw cache (gl_draw_cache); textures, meshes and
// fonts are made and destroyed in gl_resources. Only the backend includes
// this header.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/gl/gl_api.h"
#include "render/gl/gl_draw_cache.h"
#include "render/gl/gl_font.h"
#include "render/gl/gl_present.h"
#include "render/gl/gl_programs.h"
#include "render/gl/gl_reference_path.h"
#include "render/gl/gl_render_target.h"
#include "render/gl/gl_state_cache.h"
#include "render/gl/gl_vertex_stream.h"
#include "render/graphics_layer.h"
#include "render/loaders/mesh_data.h"

// States and values the game's layer does not name but that the device
// honours when someone sets them.
constexpr std::uint32_t RenderStateZWriteEnable = 14;
constexpr std::uint32_t TextureArgCurrent = 1;
constexpr std::uint32_t FilterNone = 0;
constexpr std::uint32_t FilterPoint = 1;
constexpr std::uint32_t BlendZero = 1;
constexpr std::uint32_t BlendOne = 2;
constexpr std::uint32_t PrimitiveTriangleStrip = 5;

constexpr int MaxBackBufferSide = 8192;

inline void colourOf(D3DCOLOR argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

inline D3DMATRIX identityMatrix()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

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
    unsigned long Release() override
    {
        unsigned long left = --references;
        if (left == 0) destroy();
        return left;
    }
    virtual void destroy() = 0;
};

// A draw's own GL calls, run once for the frame, and once before that for a
// render target of it (gl_draw_cache).
struct DrawIssue {
    void (*run)(void* context);
    void* context;
};
template <typename Issue>
DrawIssue drawIssueOf(Issue& issue)
{
    return DrawIssue{[](void* context) { (*static_cast<Issue*>(context))(); }, &issue};
}

struct GlDevice;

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
    LOGFONT description{};
    std::string file;  // the face's
    GLuint atlasTexture = 0;
    FontAtlas atlas;                   // at the device's pixel scale
    std::vector<TextVertex> vertices;  // sized once, for a full screen of glyphs
    std::int32_t DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                           D3DCOLOR colour) override;
    void destroy() override;
};

struct GlDevice final : Counted<IDirect3DDevice8> {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ReferencePath reference{};

    GlStateCache cache;
    GlPrograms programs;
    GlVertexStream stream;
    GlRenderTarget target;
    GlPresent presenter;
    GlDrawCache drawCache;
    GLuint textureSampler = 0, textSampler = 0;
    bool inScene = false;
    // The drawable's pixels to each of the window's units, at which the
    // back buffer and the fonts' atlases are made (render/gl/pixel_scale.h);
    // a test may fix it (forcedScale; 0 follows the window).
    float pixelScale = 1.0f, forcedScale = 0.0f;
    std::vector<GlFont*> fonts;  // not counted; a font takes itself out when it goes

    DeviceStates states;
    std::uint32_t fvf = 0;
    GlTexture* boundTexture = nullptr;  // not counted; a texture unbinds itself when it goes
    D3DMATRIX world = identityMatrix(), view = identityMatrix(), projection = identityMatrix();
    D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    bool lightEnabled = false;
    float lightDirection[3] = {0.0f, 0.0f, 1.0f};

    // Bumped at each change; a program holds the values of the versions it
    // has seen.
    unsigned worldVersion = 1, cameraVersion = 1, lightingVersion = 1;
    bool samplerDirty = true;

    // A device with no window (createDeviceOnCurrentContext) draws on the
    // context current on its thread.
    bool makeCurrent()
    {
        if (window == nullptr) return true;
        if (SDL_GL_GetCurrentContext() == context) return true;
        return SDL_GL_MakeCurrent(window, context) == 0;
    }

    bool initialise();
    void destroy() override;
    void destroyBackBuffer();
    // The pixel scale the window asks for now (1 with no window, 0 while
    // the window's sizes are not known).
    float windowPixelScale() const;
    // Makes the back buffer and every font's atlas again when the pixel
    // scale changed (the window moved to a desktop of another scale, or its
    // scale became known after the device was made).
    void followPixelScale();
    // The cell height of the font's atlas at the device's pixel scale.
    int fontCellHeight(const GlFont& font) const;
    // The font's atlas made at that height from its face, or the one given,
    // into its texture; false, with the font drawing nothing, when it
    // cannot be made.
    bool makeFontAtlas(GlFont& font);
    bool useFontAtlas(GlFont& font, FontAtlas atlas);
    // Opens the frame's render target (gl_render_target) and follows a turn
    // of it in the state cache and the camera uniforms.
    void openFrame();

    PipelineState sceneState(bool pretransformed, bool opaqueVertices) const;
    bool drawsOpaque(const PipelineState& state, bool opaqueVertices) const;
    bool apply(const PipelineState& state);
    void uploadUniforms();
    // The inputs of a draw made now, geometry left zero.
    DrawInputs drawInputs() const;
    // Draws with state `s`, from the draw cache where it holds the draw, else
    // as it comes; false when the draw's shaders cannot be had.
    bool drawThroughCache(const PipelineState& s, const DrawInputs& inputs, Cacheable cacheable, DrawIssue issue);
    // The draw alone into a new render target of the draw cache; false when
    // it could not be made or drawn.
    bool drawCachedTarget(CachedDraw& draw, DrawIssue issue);
    void drawText(const GlFont& font, int vertexCount, const RECT& clip);

    HRESULT Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                  std::uint32_t stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Present(const RECT* source, const RECT* destination, WindowHandle window, const void* dirtyRegion) override;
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
