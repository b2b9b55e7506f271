// A graphics layer that draws nothing, so that the game runs end to end
// while the real renderer is not yet part of the build.
#include "render/graphics_resources.h"
#include "render/scene.h"

GraphicsResources graphics;

int initGraphics() { return 1; }
void releaseGraphics() {}
HRESULT loadMesh(const char*, int) { return D3D_OK; }
HRESULT createGameFont(int, int) { return D3D_OK; }
void releaseMeshes() {}
void releaseFont(int) {}
void renderFrame() {}
