// The OpenGL 3.3 core backend of our graphics layer (OpenGL ES 3.0 in the
// browser, render/gl/gl_api.h): Direct3DCreate8, the device's life (its GL
// context, made for the window and the present parameters CreateDevice is
// given) and the states the game sets. The device's jobs are each in a file
// of their own; gl_device.h lists them.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/window_system.h"
#include "render/gl/gl_device.h"
#include "render/gl/pixel_scale.h"

namespace {

// The window's drawable pixels to each of its units, for a back buffer of
// the game's gameWidth x gameHeight; 0 while they are not known.
float windowScale(SDL_Window* window, int gameWidth, int gameHeight)
{
    // Only the widths are measured, and both start at 0, so a size SDL does not fill in stays 0.
    // The longer side of the back buffer goes in beside MaxBackBufferSide, so one scale has to
    // suit both dimensions.
    int windowWidth = 0, drawableWidth = 0;
    SDL_GetWindowSize(window, &windowWidth, nullptr);
    SDL_GL_GetDrawableSize(window, &drawableWidth, nullptr);
    return pixelScaleOf(drawableWidth, windowWidth, std::max(gameWidth, gameHeight), MaxBackBufferSide);
}

// Keeps no state, and the devices it makes hold no pointer back to it, so it may be released
// before them.
struct GlDirect3D final : Counted<IDirect3D8> {
    HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(unsigned adapter, D3DDEVTYPE type, WindowHandle focusWindow, std::uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;
    void destroy() override { delete this; }
};

}  // namespace

// ---- device life ----

bool GlDevice::initialise()
{
    // Needs the context current and `window` already set, since createPresent is told whether
    // there is one. The reference path comes first because the programs are made for it. On false
    // the caller releases the device, and destroy() takes down what was made so far.
    reference = referencePathFromEnvironment();
    if (!createGamePrograms(&programs, reference)) return false;
    probeWindowFramebuffer(&target);
    createVertexStream(&stream);
    if (!createPresent(&presenter, window != nullptr)) return false;
    // A bound sampler overrides the texture's own parameters. The text sampler is fixed here for
    // good; the other gets only its wrapping, since its filters are states of the game and
    // samplerDirty starts out true.
    glGenSamplers(1, &textureSampler);
    glGenSamplers(1, &textSampler);
    glSamplerParameteri(textSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(textSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(textSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(textSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(textureSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(textureSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glActiveTexture(GL_TEXTURE0);
    // A fragment at the same depth as the one already there passes, so a later draw over the same
    // surface shows.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    // Uploaded rows are taken as tightly packed: with GL's default of 4, a row of 5 one-byte
    // texels would be read as 8 bytes. Reading back uses 4-byte pixels, whose rows are multiples
    // of 4 at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL keeps an error flag until it is read, so this one check covers the calls above it.
    return glGetError() == GL_NO_ERROR;
}

void GlDevice::destroy()
{
    // These two are let go even when the context cannot be made current; the GL objects below need
    // it current to be deleted.
    stopSurfaceScale(&presenter.surfaceScale);
    releaseWindowSurface(&presenter.windowSurface);
    if (context != nullptr && makeCurrent()) {
        destroyBackBuffer();
        // A program in use is only marked for deletion until it is no longer current, so it is
        // unbound first.
        glUseProgram(0);
        destroyPrograms(&programs);
        destroyVertexStream(&stream);
        if (textureSampler != 0) glDeleteSamplers(1, &textureSampler);
        if (textSampler != 0) glDeleteSamplers(1, &textSampler);
        destroyPresent(&presenter);
        if (window != nullptr) SDL_GL_MakeCurrent(window, nullptr);
    }
    if (context != nullptr) SDL_GL_DeleteContext(context);
    delete this;
}

float GlDevice::windowPixelScale() const
{
    if (forcedScale > 0.0f) return forcedScale;
    // Reads the target's game size, which is only there once a back buffer has been made;
    // CreateDevice therefore calls windowScale with its own sizes.
    return window != nullptr ? windowScale(window, target.gameWidth, target.gameHeight) : 1.0f;
}

void GlDevice::followPixelScale()
{
    // Called from openFrame between frames, with the context current. A scale of 0, sizes not
    // known yet, keeps the present back buffer.
    const float scale = windowPixelScale();
    if (scale <= 0.0f || scale == pixelScale) return;
    // Copied out because the target is torn down before createBackBuffer is given these values
    // again.
    const D3DFORMAT format = target.format;
    const bool withDepth = target.depthBuffer;
    const int gameWidth = target.gameWidth, gameHeight = target.gameHeight;
    destroyBackBuffer();
    ++cameraVersion;  // the back buffer's size the shader maps pixels with
    if (!createBackBuffer(&target, &cache, gameWidth, gameHeight, scale, format, withDepth)) {
        // Goes back to the old scale. pixelScale has not been written yet, so the fonts' atlases
        // still match it, and the next frame to open tries the new scale again.
        createBackBuffer(&target, &cache, gameWidth, gameHeight, pixelScale, format, withDepth);
        return;
    }
    // Set before the loop, because makeFontAtlas works at the device's pixel scale.
    pixelScale = scale;
    for (GlFont* font : fonts) makeFontAtlas(*font);
}

// The draw cache holds the back buffer's size.
void GlDevice::destroyBackBuffer()
{
    // Deletes GL objects, so each caller has the context current by now.
    forgetDrawCache(&drawCache, &cache);
    ::destroyBackBuffer(&target, &cache);
}

HRESULT GlDirect3D::GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode)
{
    if (mode == nullptr) return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{800, 600, 0, D3DFMT_X8R8G8B8};
    // The mode already holds 800 x 600, so a caller that gets D3DERR_NOTAVAILABLE still has a size
    // to use. SDL is asked for the desktop only once its video part is up.
    SDL_DisplayMode desktop;
    if (adapter != D3DADAPTER_DEFAULT || SDL_WasInit(SDL_INIT_VIDEO) == 0 ||
        SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return D3DERR_NOTAVAILABLE;
    mode->Width = static_cast<std::uint32_t>(desktop.w);
    mode->Height = static_cast<std::uint32_t>(desktop.h);
    // Clamped before the cast: -1 would turn into 4294967295. SDL gives 0 for a rate it does not
    // know.
    mode->RefreshRate = static_cast<std::uint32_t>(std::max(desktop.refresh_rate, 0));
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(unsigned adapter, D3DDEVTYPE, WindowHandle focusWindow, std::uint32_t,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (device == nullptr) return D3DERR_INVALIDCALL;
    *device = nullptr;
    // The result is already null, so no failure from here on leaves the caller with a stale
    // device.
    if (parameters == nullptr || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    WindowHandle handle = parameters->hDeviceWindow != NoWindow ? parameters->hDeviceWindow : focusWindow;
    if (handle == NoWindow) return D3DERR_INVALIDCALL;
    auto* window = static_cast<SDL_Window*>(nativeWindow(handle));
    if (window == nullptr) return D3DERR_INVALIDCALL;

    int w = static_cast<int>(parameters->BackBufferWidth);
    int h = static_cast<int>(parameters->BackBufferHeight);
    // Each side left at 0 takes the window's own, alone: 0 x 600 asks only for the width. SDL
    // skips a null pointer.
    if (w == 0 || h == 0) SDL_GetWindowSize(window, w == 0 ? &w : nullptr, h == 0 ? &h : nullptr);
    if (w <= 0 || h <= 0 || w > MaxBackBufferSide || h > MaxBackBufferSide) return D3DERR_INVALIDCALL;

    // SDL reads these attributes when it creates the context, so they have to be set before it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, ContextProfile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, ContextMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, ContextMinor);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return D3DERR_NOTAVAILABLE;
    // The version can only be asked of a current context, hence this order.
    if (SDL_GL_MakeCurrent(window, context) != 0 || !glVersionSupported()) {
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    // The game paces its own frames; waiting for the display would only add
    // a stall. Some servers refuse this, which is no failure.
    SDL_GL_SetSwapInterval(0);

    auto* made = new (std::nothrow) GlDevice;
    // No device owns the context yet, so it is deleted here. Once made->context is set, Release()
    // does that through destroy().
    if (made == nullptr) {
        SDL_GL_DeleteContext(context);
        return E_OUTOFMEMORY;
    }
    made->window = window;
    made->context = context;
    // An unknown scale of 0 starts as 1; openFrame follows the real one when it becomes known.
    made->pixelScale = std::max(windowScale(window, w, h), 1.0f);
    // Any format but R5G6B5 becomes X8R8G8B8. The draw cache takes only X8R8G8B8 targets, so a
    // 16-bit back buffer goes without it.
    D3DFORMAT colourFormat = parameters->BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    if (!made->initialise() || !createBackBuffer(&made->target, &made->cache, w, h, made->pixelScale, colourFormat,
                                                 parameters->EnableAutoDepthStencil != 0)) {
        // Drops the only reference, which destroys the half-made device and its context.
        made->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *device = made;
    return D3D_OK;
}

// ---- frame ----

void GlDevice::openFrame()
{
    // The scale is followed only while no frame is open: making the back buffer again in mid-frame
    // would lose what has been drawn. Present closes the frame.
    if (!target.open) followPixelScale();
    if (::openFrame(&target, window, reference)) {
        invalidateStateCache(&cache);  // the front face and the scissor rows turn over
        ++cameraVersion;               // and so does targetYScale
    }
}

HRESULT GlDevice::Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                        std::uint32_t)
{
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
    if ((flags & D3DCLEAR_ZBUFFER) && target.depthBuffer) {
        clearDepth(std::clamp(z, 0.0f, 1.0f));
        // glClear obeys the depth mask, so with the game's depth writes off the clear would do
        // nothing. Going through the cache keeps its record true.
        cacheDepthMask(&cache, true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask == 0) return D3D_OK;
    if (rectCount == 0) {
        // glClear is also cut by the scissor, so the test must be off to reach the whole target.
        cacheScissorTest(&cache, false);
        glClear(mask);
        return D3D_OK;
    }
    cacheScissorTest(&cache, true);
    const int width = target.width, height = target.height;
    const bool scaled = drawsScaled(target);
    for (std::uint32_t i = 0; i < rectCount; ++i) {
        // The game's pixels; the target's where it has more.
        const RECT rect = scaled ? scaledRect(rects[i], scaleAcross(target), scaleDown(target)) : rects[i];
        // Clamped to the target: on a width of 800, -10 to 100 becomes 0 to 100, while 900 to 1000
        // becomes 800 to 800 and is skipped below. glScissor refuses a negative size.
        int left = std::clamp(rect.left, 0, width), right = std::clamp(rect.right, 0, width);
        int top = std::clamp(rect.top, 0, height), bottom = std::clamp(rect.bottom, 0, height);
        if (right <= left || bottom <= top) continue;
        // GL places the box by its lowest row, which targetRow works out from the top and the
        // height for the way the target is turned.
        glScissor(left, targetRow(orientationOf(target), top, bottom - top), right - left, bottom - top);
        glClear(mask);
    }
    // The loop called glScissor behind the cache's back, so the rectangle it remembers no longer
    // holds.
    forgetScissorRect(&cache);
    return D3D_OK;
}

HRESULT GlDevice::BeginScene()
{
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene()
{
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT GlDevice::Present(const RECT*, const RECT*, WindowHandle, const void*)
{
    if (!makeCurrent()) return D3D_OK;
    openFrame();  // a Present with nothing drawn shows the frame again
    if (window != nullptr) presentFrame(&presenter, target, &cache, window, reference);
    else glFlush();  // nothing to show: the warm-up only wants the frame's draws made
    target.open = false;
    // Drops draws that have gone unused: one last seen in frame 5 outlives the end of frame 6 (7
    // <= 6 fails) and goes at the end of frame 7. Then the frame number moves on.
    endDrawCacheFrame(&drawCache, &cache);
    return D3D_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters == nullptr) return D3DERR_INVALIDCALL;
    int w = static_cast<int>(parameters->BackBufferWidth), h = static_cast<int>(parameters->BackBufferHeight);
    // A side of 0 keeps the present size here, where CreateDevice takes the window's.
    if (w == 0) w = target.gameWidth;
    if (h == 0) h = target.gameHeight;
    if (w <= 0 || h <= 0 || w > MaxBackBufferSide || h > MaxBackBufferSide) return D3DERR_INVALIDCALL;
    D3DFORMAT colourFormat = parameters->BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    bool withDepth = parameters->EnableAutoDepthStencil != 0;
    // With nothing changed the back buffer is left alone, along with its contents and the cached
    // draws.
    if (w == target.gameWidth && h == target.gameHeight && colourFormat == target.format &&
        withDepth == target.depthBuffer)
        return D3D_OK;
    if (!makeCurrent()) return D3DERR_INVALIDCALL;
    int oldWidth = target.gameWidth, oldHeight = target.gameHeight;
    D3DFORMAT oldFormat = target.format;
    bool oldDepth = target.depthBuffer;
    destroyBackBuffer();
    ++cameraVersion;  // the screen size the shader maps pixels with
    if (createBackBuffer(&target, &cache, w, h, pixelScale, colourFormat, withDepth)) return D3D_OK;
    // Puts the former back buffer back so the device can go on drawing, while the caller still
    // hears that the new one failed.
    createBackBuffer(&target, &cache, oldWidth, oldHeight, pixelScale, oldFormat, oldDepth);
    return D3DERR_NOTAVAILABLE;
}

// ---- states ----

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value)
{
    // The cast lets RenderStateZWriteEnable, a plain number, stand beside the enum's own names.
    // Values are only recorded here; no GL call is made.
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
        // The ambient colour is among the values a program holds, so the new version tells it that
        // its copy is old.
        ++lightingVersion;
        break;
    default: break;  // accepted and ignored
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value)
{
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;  // one stage is all the game uses
    switch (static_cast<std::uint32_t>(type)) {
    case D3DTSS_COLOROP: states.colourOp = value; break;
    case D3DTSS_COLORARG1: states.colourArg1 = value; break;
    case D3DTSS_COLORARG2: states.colourArg2 = value; break;
    case D3DTSS_ALPHAOP: states.alphaOp = value; break;
    case D3DTSS_ALPHAARG1: states.alphaArg1 = value; break;
    case D3DTSS_ALPHAARG2: states.alphaArg2 = value; break;
    case D3DTSS_MAGFILTER:
        states.magFilter = value;
        // The filters belong to the one sampler all the game's textures share, so a change only
        // marks it as out of date.
        samplerDirty = true;
        break;
    case D3DTSS_MINFILTER:
        states.minFilter = value;
        samplerDirty = true;
        break;
    case D3DTSS_MIPFILTER:
        states.mipFilter = value;
        samplerDirty = true;
        break;
    default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr) return D3DERR_INVALIDCALL;
    switch (static_cast<std::uint32_t>(state)) {
    case D3DTS_WORLD:
        world = *matrix;
        // World has a version apart from view and projection, so moving an object does not make
        // the camera's values look changed.
        ++worldVersion;
        break;
    case D3DTS_VIEW:
        view = *matrix;
        ++cameraVersion;
        break;
    case D3DTS_PROJECTION:
        projection = *matrix;
        ++cameraVersion;
        break;
    default: break;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* newMaterial)
{
    if (newMaterial == nullptr) return D3DERR_INVALIDCALL;
    material = *newMaterial;
    ++lightingVersion;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(std::uint32_t index, const D3DLIGHT8* newLight)
{
    if (newLight == nullptr) return D3DERR_INVALIDCALL;
    if (index != 0) return D3D_OK;  // the scene has one light
    if (newLight->Type == D3DLIGHT_DIRECTIONAL) {
        const D3DVECTOR& d = newLight->Direction;
        float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        // Written as a negation so that NaN fails too; isfinite catches squares that overflow, as
        // with a component of 1e20. The test comes before any write, so a refused light leaves the
        // old one whole.
        if (!(length > 0.0f) || !std::isfinite(length)) return D3DERR_INVALIDCALL;
        // Stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). Other light
        // types leave the last direction as it was.
        lightDirection[0] = d.x / length;
        lightDirection[1] = d.y / length;
        lightDirection[2] = d.z / length;
    }
    light = *newLight;
    ++lightingVersion;
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(std::uint32_t index, std::int32_t enable)
{
    if (index == 0) {
        lightEnabled = enable != 0;
        ++lightingVersion;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(std::uint32_t stage, IDirect3DTexture8* texture)
{
    if (stage >= 8) return D3DERR_INVALIDCALL;
    if (stage != 0) return D3D_OK;
    // Null casts to null and unbinds. A texture of another class or another device is refused,
    // since its GL name means nothing in this context.
    auto* ours = dynamic_cast<GlTexture*>(texture);
    if (texture != nullptr && (ours == nullptr || ours->device != this)) return D3DERR_INVALIDCALL;
    boundTexture = ours;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(std::uint32_t newFvf)
{
    // The value is a vertex format, not a shader handle; one with no valid layout is refused and
    // the previous format stays.
    if (!layoutOf(newFvf).valid) return D3DERR_INVALIDCALL;
    fvf = newFvf;
    return D3D_OK;
}

IDirect3D8* Direct3DCreate8(unsigned sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    return new (std::nothrow) GlDirect3D;
}

IDirect3DDevice8* createDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& parameters)
{
    // The caller must have a context current on this thread. The device never owns it: `window`
    // and `context` stay null.
    if (!glVersionSupported()) return nullptr;
    GLint viewport[4] = {0, 0, 0, 0};  // a context's first viewport is its drawable
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = static_cast<int>(parameters.BackBufferWidth), h = static_cast<int>(parameters.BackBufferHeight);
    if (w <= 0 || h <= 0 || w > MaxBackBufferSide || h > MaxBackBufferSide) return nullptr;
    auto* made = new (std::nothrow) GlDevice;
    if (made == nullptr) return nullptr;
    made->target.hiddenWidth = viewport[2];
    made->target.hiddenHeight = viewport[3];
    D3DFORMAT colourFormat = parameters.BackBufferFormat == D3DFMT_R5G6B5 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    // Scale 1 is also what windowPixelScale gives without a window, so openFrame does not make the
    // back buffer again unless forcedScale is set.
    if (!made->initialise() || !createBackBuffer(&made->target, &made->cache, w, h, 1.0f, colourFormat,
                                                 parameters.EnableAutoDepthStencil != 0)) {
        made->Release();
        return nullptr;
    }
    return made;
}
