// Every graphics object of the run: device, textures, meshes, fonts, made
// at start-up in a fixed order and released at shut-down.
#pragma once
#include <cstdint>

#include "render/graphics_layer.h"

enum TextureSlot : int { TextureField = 0, TextureRacket = 1, TextureDisk = 2, TextureGround = 3 };
enum MeshSlot : int { MeshField = 0, MeshRacket = 1, MeshDisk = 2 };
enum FontSlot : int { FontSmall = 0, FontLarge = 1 };
// The cell heights start-up makes the two fonts at.
constexpr int SmallFontHeight = 20;
constexpr int LargeFontHeight = 60;

struct GraphicsResources {
    WindowHandle window;  // the focus window the device was made for: every frame is presented to it
    IDirect3D8* direct3d;
    IDirect3DDevice8* device;
    D3DPRESENT_PARAMETERS presentParameters;
    IDirect3DTexture8* textures[4];
    ID3DXMesh* meshes[3];
    std::uint32_t materialCounts[3];
    ID3DXFont* fonts[2];
};

extern GraphicsResources graphics;

// The texture files initGraphics loads, in slot order.
extern const char* const textureFiles[4];

// The device for `window`, full screen or in the window as `fullScreen`
// says, then the textures, material and light. 1 when the device exists; 0
// after showing why not.
int initGraphics(WindowHandle window, std::int32_t fullScreen);
// The four textures, on graphics.device (initGraphics does it after the device).
void loadTextures();
// Textures in slot order, then the device, then the Direct3D object.
void releaseGraphics();
void setSceneMaterial();
void setSceneLight();
HRESULT loadMesh(const char* fileName, int slot);
// The description of the game's fixed-pitch face at a cell height.
LOGFONT gameFontDescription(int height);
HRESULT createGameFont(int slot, int height);
void releaseMeshes();
// Releases the font in `slot`, if any, and empties the slot.
void releaseFont(int slot);
// After every Present: brings a lost device back.
void resetLostDevice(HRESULT presentResult);
