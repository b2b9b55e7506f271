// Our graphics layer: the small part of a Direct3D 8 style device, its
// reference-counted objects and its utility functions that the renderer
// uses, with the constant values the renderer passes. Our own declarations.
//
// Conventions kept inside the layer, so that the renderer's matrices and
// vertices are used exactly as written: left-handed coordinates, row-vector
// 4 x 4 matrices (a vertex is v x M), depth range 0 to 1, pixel origin at
// the top left, the faces that are counter-clockwise on screen culled by
// D3DCULL_CCW.
//
// Backends, picked at link time by which library defines Direct3DCreate8:
// the OpenGL one (gl_device.cpp and the files gl_device.h lists) and the
// recording one for tests (graphics_recording.cpp).
#pragma once
#include <cstdint>

#include "platform/window_system.h"

using HRESULT = std::int32_t;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr bool failed(HRESULT result) { return result < 0; }

constexpr unsigned D3D_SDK_VERSION = 220;

using D3DCOLOR = std::uint32_t;  // ARGB, alpha in the top byte

enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_D16 = 80,
};

enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };
constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr unsigned D3DADAPTER_DEFAULT = 0;
constexpr std::uint32_t D3DSWAPEFFECT_COPY = 3;
constexpr std::uint32_t D3DPOOL_MANAGED = 1;
constexpr std::uint32_t D3DX_FILTER_LINEAR = 3;
constexpr std::uint32_t D3DXMESH_SYSTEMMEM = 0x110;

enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
};

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};

enum D3DTRANSFORMSTATETYPE : std::uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,
};

constexpr std::uint32_t D3DCULL_NONE = 1;
constexpr std::uint32_t D3DCULL_CW = 2;
constexpr std::uint32_t D3DCULL_CCW = 3;
constexpr std::uint32_t D3DBLEND_SRCALPHA = 5;
constexpr std::uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr std::uint32_t D3DTOP_MODULATE = 4;
constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_TEXTURE = 2;
constexpr std::uint32_t D3DTEXF_LINEAR = 2;

enum D3DPRIMITIVETYPE : std::uint32_t {
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLEFAN = 6,
};

constexpr std::uint32_t D3DCLEAR_TARGET = 1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 2;

// Flexible vertex format bits.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;

constexpr std::uint32_t D3DLIGHT_DIRECTIONAL = 3;

// DrawText format flags.
constexpr std::uint32_t DT_TOP = 0x0;
constexpr std::uint32_t DT_LEFT = 0x0;
constexpr std::uint32_t DT_CENTER = 0x1;
constexpr std::uint32_t DT_RIGHT = 0x2;

struct D3DMATRIX {
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};
using D3DXMATRIX = D3DMATRIX;

struct D3DVECTOR {
    float x, y, z;
};
using D3DXVECTOR3 = D3DVECTOR;

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DMATERIAL8 {
    D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
    float Power;
};

struct D3DLIGHT8 {
    std::uint32_t Type;
    D3DCOLORVALUE Diffuse, Specular, Ambient;
    D3DVECTOR Position, Direction;
    float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct D3DDISPLAYMODE {
    std::uint32_t Width, Height, RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
    std::uint32_t BackBufferWidth;
    std::uint32_t BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    std::uint32_t BackBufferCount;
    std::uint32_t MultiSampleType;
    std::uint32_t SwapEffect;
    WindowHandle hDeviceWindow;
    std::int32_t Windowed;
    std::int32_t EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    std::uint32_t Flags;
    std::uint32_t FullScreen_RefreshRateInHz;
    std::uint32_t FullScreen_PresentationInterval;
};

struct RECT {
    std::int32_t left, top, right, bottom;
};

struct LOGFONT {
    std::int32_t lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
    std::uint8_t lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
        lfPitchAndFamily;
    char lfFaceName[32];  // in the face's code page; "MS Gothic" may come in code page 932
};

// A decoded image, 32-bit A8R8G8B8 pixels, rows from the top.
struct ImageData;
// A mesh merged from an X file: vertices, triangles, one subset per material.
struct MeshData;

// Every object is reference counted: Release drops one reference and frees
// the object at zero.
struct GraphicsObject {
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    ~GraphicsObject() = default;
};

struct IDirect3DTexture8 : GraphicsObject {};

struct ID3DXMesh : GraphicsObject {
    // Draws the faces of one subset with the current states and texture.
    virtual HRESULT DrawSubset(std::uint32_t subset) = 0;
};

struct ID3DXFont : GraphicsObject {
    // count -1: up to the terminating zero. Aligned in the rectangle at its
    // top, clipped to it, alpha-blended over what is drawn. Returns the
    // height drawn in pixels (0 when nothing was drawn).
    virtual std::int32_t DrawTextA(const char* text, std::int32_t count, const RECT* rect, std::uint32_t format,
                                   D3DCOLOR colour) = 0;
};

struct IDirect3DDevice8 : GraphicsObject {
    virtual HRESULT Clear(std::uint32_t rectCount, const RECT* rects, std::uint32_t flags, D3DCOLOR colour, float z,
                          std::uint32_t stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Present(const RECT* source, const RECT* destination, WindowHandle window,
                            const void* dirtyRegion) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(std::uint32_t index, std::int32_t enable) = 0;
    virtual HRESULT SetTexture(std::uint32_t stage, IDirect3DTexture8* texture) = 0;
    // Takes a flexible vertex format code.
    virtual HRESULT SetVertexShader(std::uint32_t fvf) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride) = 0;

    // The layer's own object makers, which the utility loaders below call
    // after decoding a file. Each returns D3D_OK and the new object, or a
    // failure and null.
    virtual HRESULT createTextureFromImage(const ImageData& image, IDirect3DTexture8** texture) = 0;
    virtual HRESULT createMesh(const MeshData& mesh, ID3DXMesh** result) = 0;
    virtual HRESULT createFont(const LOGFONT& description, ID3DXFont** font) = 0;
};

struct IDirect3D8 : GraphicsObject {
    virtual HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CreateDevice(unsigned adapter, D3DDEVTYPE type, WindowHandle focusWindow, std::uint32_t behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// The backend's entry; null when it cannot be made.
IDirect3D8* Direct3DCreate8(unsigned sdkVersion);

// Start-up's warm-up while the screen-mode prompt stands open, from the
// backend the game runs on (the OpenGL one; the tests' recording backend has
// no use for it and leaves it out).
//
// The glyphs for a font description made ahead: a D3DXCreateFontIndirect of
// the same description on a device with a window then takes them in place
// of making its own. Not to run beside any other call that makes a font.
void prepareFont(const LOGFONT& description);
// A device on a context the caller made current on its own thread, drawing
// into that context's drawable (straight, when its size and colour are the
// back buffer's, as in the game window) and showing nothing: the warm-up
// draws the first frames on it, so that the software renderer's code for
// them is made, and kept in Mesa's shader cache, before the game window's
// context needs it. Null where the context is not OpenGL 3.3 or the back
// buffer cannot be made.
IDirect3DDevice8* createDeviceOnCurrentContext(const D3DPRESENT_PARAMETERS& parameters);

// Utility loaders (graphics_loaders.cpp), shared by every backend. A
// missing, truncated or malformed file gives a failure and no object.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* file, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t mipLevels, std::uint32_t usage,
                                     D3DFORMAT format, std::uint32_t pool, std::uint32_t filter,
                                     std::uint32_t mipFilter, D3DCOLOR colourKey, void* sourceInfo, void* palette,
                                     IDirect3DTexture8** texture);
// Materials and adjacency are not offered: pass null for both. The
// material count is 1 for a mesh that names no material.
HRESULT D3DXLoadMeshFromX(const char* file, std::uint32_t options, IDirect3DDevice8* device, void** adjacency,
                          void** materials, std::uint32_t* materialCount, ID3DXMesh** mesh);
HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* description, ID3DXFont** font);

// Matrix utilities (graphics_math.cpp), with the definitions of the
// Direct3D utility library. Each returns `out`.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// out = a x b; out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
