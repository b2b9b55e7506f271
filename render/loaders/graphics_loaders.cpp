// The utility loaders: decode the file here, hand the result to the
// backend's object makers. Every failure leaves the caller's slot empty.
#include "render/graphics_layer.h"
#include "render/loaders/image_data.h"
#include "render/loaders/mesh_data.h"

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* file, std::uint32_t, std::uint32_t,
                                     std::uint32_t, std::uint32_t, D3DFORMAT, std::uint32_t, std::uint32_t,
                                     std::uint32_t, D3DCOLOR, void*, void*, IDirect3DTexture8** texture)
{
    // Size, level count, format, pool and filters are the game's single
    // choice (own size, full chain, A8R8G8B8, linear): the backend builds
    // the chain with makeMipChain.
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (!device || !file) return D3DERR_INVALIDCALL;
    ImageData image;
    if (!loadBmpFile(file, &image)) return E_FAIL;
    HRESULT result = device->createTextureFromImage(image, texture);
    if (failed(result)) *texture = nullptr;
    return result;
}

HRESULT D3DXLoadMeshFromX(const char* file, std::uint32_t, IDirect3DDevice8* device, void** adjacency, void** materials,
                          std::uint32_t* materialCount, ID3DXMesh** mesh)
{
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (adjacency) *adjacency = nullptr;
    if (materials) *materials = nullptr;
    if (materialCount) *materialCount = 0;
    if (!device || !file) return D3DERR_INVALIDCALL;
    MeshData data;
    if (!loadXFile(file, &data)) return E_FAIL;
    HRESULT result = device->createMesh(data, mesh);
    if (failed(result)) {
        *mesh = nullptr;
        return result;
    }
    if (materialCount) *materialCount = data.materialCount;
    return result;
}

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* description, ID3DXFont** font)
{
    if (!font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    if (!device || !description) return D3DERR_INVALIDCALL;
    HRESULT result = device->createFont(*description, font);
    if (failed(result)) *font = nullptr;
    return result;
}
