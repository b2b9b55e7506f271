// The device and every graphics object of the run, made at start-up and
// released at shut-down, and the recovery of a lost device.
#include "render/graphics_resources.h"

#include "platform/window_system.h"

// Holds the one set of graphics objects that the functions here fill, use and empty. As a global
// it starts zeroed, and a null pointer marks an empty slot, which releaseSlot and the device
// checks rely on. initGraphics has to succeed before the scene, mesh and font functions can do
// their work. Meshes and fonts have release functions of their own; releaseGraphics does not touch
// them.
GraphicsResources graphics;

// Indexed by TextureSlot, so the order must match that enum. The paths are relative to the working
// directory.
const char* const textureFiles[4] = {"./data/field.bmp", "./data/racket.bmp", "./data/disk.bmp", "./data/ground.bmp"};

namespace {

struct DeviceAttempt {
    D3DDEVTYPE type;
    std::uint32_t behaviour;
};

// Hardware first; the reference device only when there is no hardware one.
const DeviceAttempt deviceAttempts[3] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
};

// Takes the pointer by reference so that the slot itself is emptied; a second call on it then does
// nothing.
template <typename Object>
void releaseSlot(Object*& slot)
{
    if (!slot) return;
    slot->Release();
    slot = nullptr;
}

// Written into the global rather than a local, because resetLostDevice passes the same parameters
// to Reset.
void fillPresentParameters(D3DFORMAT desktopFormat, std::int32_t fullScreen)
{
    D3DPRESENT_PARAMETERS& p = graphics.presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    p.BackBufferWidth = 800;
    p.BackBufferHeight = 600;
    // In a window the back buffer takes the desktop's format; full screen uses 16-bit colour
    // whatever the desktop has.
    p.BackBufferFormat = fullScreen ? D3DFMT_R5G6B5 : desktopFormat;
    p.BackBufferCount = 1;
    p.MultiSampleType = 0;
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = NoWindow;
    p.Windowed = fullScreen ? 0 : 1;
    p.EnableAutoDepthStencil = 1;
    p.AutoDepthStencilFormat = D3DFMT_D16;
}

}  // namespace

int initGraphics(WindowHandle window, std::int32_t fullScreen)
{
    graphics.window = window;
    graphics.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!graphics.direct3d) {
        messageBox("Direct3D create failed", "ERROR", MB_ICONERROR);
        return 0;
    }

    // Zeroed first: a failed query leaves the format unknown rather than
    // whatever the stack held.
    D3DDISPLAYMODE mode{};
    graphics.direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    fillPresentParameters(mode.Format, fullScreen);

    // Stops at the first attempt that succeeds, so the order of the table is the order of
    // preference.
    for (const DeviceAttempt& attempt : deviceAttempts) {
        HRESULT result = graphics.direct3d->CreateDevice(D3DADAPTER_DEFAULT, attempt.type, window, attempt.behaviour,
                                                         &graphics.presentParameters, &graphics.device);
        if (!failed(result)) break;
        // The check after the loop goes by this pointer alone, so a failed attempt must leave it
        // null.
        graphics.device = nullptr;
    }
    if (!graphics.device) {
        messageBox("Direct3D initialize failed", "ERROR", MB_ICONERROR);
        return 0;
    }

    // These three use graphics.device without checking it, so they come after the device is known
    // to exist.
    loadTextures();
    setSceneMaterial();
    setSceneLight();
    return 1;
}

// Results are not looked at: a file that fails to load leaves its slot null, and initGraphics
// still returns 1. The loader overwrites a slot without releasing its old texture, so the slots
// should be empty beforehand.
void loadTextures()
{
    for (int slot = 0; slot < 4; ++slot)
        D3DXCreateTextureFromFileExA(graphics.device, textureFiles[slot], 0, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr, nullptr,
                                     &graphics.textures[slot]);
}

void releaseGraphics()
{
    for (IDirect3DTexture8*& texture : graphics.textures) releaseSlot(texture);
    releaseSlot(graphics.device);
    releaseSlot(graphics.direct3d);
}

// White diffuse and ambient let the light's colours through unchanged; specular and emissive stay
// zero.
void setSceneMaterial()
{
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    graphics.device->SetMaterial(&material);
}

void setSceneLight()
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    // Left as it is: the layer normalises a directional light's direction.
    light.Direction = {0.2f, -0.5f, 0.1f};
    graphics.device->SetLight(0, &light);
    graphics.device->LightEnable(0, 1);
    // Each channel is 0x70, 112 of 255, so faces turned away from the light keep about 44%
    // brightness.
    graphics.device->SetRenderState(D3DRS_AMBIENT, 0x00707070);
}

// A bad slot or missing device returns before anything is written. A failed load leaves the mesh
// null and its material count 0. A mesh already in the slot is overwritten, not released, so call
// releaseMeshes before loading again.
HRESULT loadMesh(const char* fileName, int slot)
{
    if (slot < 0 || slot >= 3 || !graphics.device) return D3DERR_INVALIDCALL;
    return D3DXLoadMeshFromX(fileName, D3DXMESH_SYSTEMMEM, graphics.device, nullptr, nullptr,
                             &graphics.materialCounts[slot], &graphics.meshes[slot]);
}

// As with loadMesh, an occupied slot is overwritten, so releaseFont comes first when a font is
// remade.
HRESULT createGameFont(int slot, int height)
{
    if (slot < 0 || slot >= 2 || !graphics.device) return D3DERR_INVALIDCALL;
    const LOGFONT description = gameFontDescription(height);
    return D3DXCreateFontIndirect(graphics.device, &description, &graphics.fonts[slot]);
}

// Empties the mesh slots only; materialCounts keeps its old values until the next load.
void releaseMeshes()
{
    for (ID3DXMesh*& mesh : graphics.meshes) releaseSlot(mesh);
}

void releaseFont(int slot)
{
    if (slot < 0 || slot >= 2) return;
    releaseSlot(graphics.fonts[slot]);
}

// Can be handed every Present result: anything but D3DERR_DEVICELOST returns at once.
void resetLostDevice(HRESULT presentResult)
{
    if (presentResult != D3DERR_DEVICELOST || !graphics.device) return;
    if (failed(graphics.device->Reset(&graphics.presentParameters))) messageBox("Reset failed", "ERROR", MB_OK);
}
