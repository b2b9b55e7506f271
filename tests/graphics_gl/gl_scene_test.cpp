// Lit meshes, textures and the scene's geometry: where a model lands on
// screen, and its half-turned copy under the translucent ground.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/graphics_gl/gl_fixture.h"

namespace {

struct Mesh {
    ID3DXMesh* mesh = nullptr;
    explicit Mesh(IDirect3DDevice8* device, const MeshData& data)
    {
        EXPECT_EQ(device->createMesh(data, &mesh), D3D_OK);
    }
    ~Mesh()
    {
        if (mesh != nullptr) mesh->Release();
    }
};

struct LightCase {
    const char* name;
    D3DVECTOR direction;
    float turnY;  // the world turns the square about y, then moves it to z = 0.5
    float scale;
    D3DCOLORVALUE diffuse, ambient;
    D3DCOLOR ambientLevel;
    bool lightOn, lighting;
    std::uint32_t expected;
};

TEST_F(GlDeviceTest, MeshesAreLitByTheOneDirectionalLightAndTheAmbientLevel)
{
    const D3DCOLORVALUE none{0, 0, 0, 1}, white{1, 1, 1, 1};
    const LightCase cases[] = {
        {"head on", {0, 0, 1}, 0, 1, {1, 0.5f, 0.25f, 1}, none, 0, true, true, 0xff8040},
        {"from behind: ambient only", {0, 0, -1}, 0, 1, white, white, 0x00707070, true, true, 0x707070},
        {"direction normalised by the layer", {3, 0, 3}, 0, 1, white, none, 0, true, true, 0xb4b4b4},
        {"normal renormalised after scaling", {0, 0, 1}, 0, 0.15f, white, none, 0, true, true, 0xffffff},
        {"normal turned with the world", {0, 0, 1}, 0.78539819f, 1, white, none, 0, true, true, 0xb4b4b4},
        {"light disabled", {0, 0, 1}, 0, 1, white, {0.5f, 0.5f, 0.5f, 1}, 0x00ff8000, false, true, 0x804000},
        {"sum clamped", {0, 0, 1}, 0, 1, white, white, 0x00707070, true, true, 0xffffff},
        {"lighting off: no vertex colour reads white", {0, 0, -1}, 0, 1, none, none, 0, true, false, 0xffffff},
    };
    Mesh square(device, facingSquare());
    ASSERT_NE(square.mesh, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    for (const LightCase& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = c.direction;
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        device->LightEnable(0, c.lightOn ? 1 : 0);
        D3DMATERIAL8 material{};
        material.Diffuse = c.diffuse;
        material.Ambient = c.ambient;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_AMBIENT, c.ambientLevel);
        device->SetRenderState(D3DRS_LIGHTING, c.lighting ? 1 : 0);
        D3DXMATRIX scale, turn, move, world;
        D3DXMatrixScaling(&scale, c.scale, c.scale, c.scale);
        D3DXMatrixRotationY(&turn, c.turnY);
        D3DXMatrixTranslation(&move, 0, 0, 0.5f);
        D3DXMatrixMultiply(&world, &scale, &turn);
        D3DXMatrixMultiply(&world, &world, &move);
        device->SetTransform(D3DTS_WORLD, &world);
        for (std::uint32_t subset = 0; subset < 2; ++subset) EXPECT_EQ(square.mesh->DrawSubset(subset), D3D_OK);
        ImageData image = picture();
        EXPECT_LE(colourDistance(rgb(image, 410, 300), c.expected), 1)
            << c.name << ": " << std::hex << rgb(image, 410, 300);
        EXPECT_EQ(rgb(image, 5, 5), 0u) << c.name;
    }
}

TEST_F(GlDeviceTest, DrawSubsetDrawsOnlyItsPartAndRefusesOneOutOfRange)
{
    Mesh square(device, facingSquare());
    ASSERT_NE(square.mesh, nullptr);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0, 0, 0.5f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    EXPECT_EQ(square.mesh->DrawSubset(2), D3DERR_INVALIDCALL);
    EXPECT_EQ(square.mesh->DrawSubset(0xFFFFFFFFu), D3DERR_INVALIDCALL);
    EXPECT_EQ(rgb(picture(), 300, 300), 0u);
    EXPECT_EQ(square.mesh->DrawSubset(1), D3D_OK);  // the right half
    ImageData image = picture();
    EXPECT_EQ(rgb(image, 300, 300), 0u);
    EXPECT_EQ(rgb(image, 500, 300), 0xffffffu);
}

TEST_F(GlDeviceTest, RefusesMeshesThatWouldReadOutOfBounds)
{
    MeshData good = facingSquare();
    MeshData cases[5] = {good, good, good, good, good};
    cases[0].vertices.clear();
    cases[1].indices[4] = 6;             // one past the last vertex
    cases[2].subsets[1].indexCount = 9;  // runs past the indices
    cases[3].subsets[0].indexCount = 4;  // not whole triangles
    cases[4].subsets.clear();
    for (const MeshData& bad : cases) {
        ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(&good);
        EXPECT_TRUE(failed(device->createMesh(bad, &mesh)));
        EXPECT_EQ(mesh, nullptr);
    }
}

ImageData solidImage(std::uint32_t w, std::uint32_t h, std::uint32_t argb)
{
    ImageData image;
    image.width = w;
    image.height = h;
    image.pixels.assign(static_cast<std::size_t>(w) * h, argb);
    return image;
}

TEST_F(GlDeviceTest, TextureModulatesTheDiffuseColourTopRowAtVZero)
{
    ImageData quarters;
    quarters.width = 2;
    quarters.height = 2;
    // Top left red, top right green, bottom left blue, bottom right white
    // and fully transparent.
    quarters.pixels = {0xffff0000, 0xff00ff00, 0xff0000ff, 0x00ffffff};
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->createTextureFromImage(quarters, &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, 1);  // point sampling: exact quarters
    device->SetTextureStageState(0, D3DTSS_MINFILTER, 1);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff204060, 1.0f, 0);
    device->SetTexture(0, texture);
    drawScreenRect(0, 0, 200, 200, 0xff808080);
    ImageData image = picture();
    EXPECT_EQ(rgb(image, 50, 50), 0x800000u);
    EXPECT_EQ(rgb(image, 150, 50), 0x008000u);
    EXPECT_EQ(rgb(image, 50, 150), 0x000080u);
    EXPECT_EQ(rgb(image, 150, 150), 0x204060u);  // texel alpha 0 lets the background through

    // No texture bound reads as opaque white.
    device->SetTexture(0, nullptr);
    drawScreenRect(300, 0, 400, 100, 0xff123456);
    EXPECT_EQ(rgb(picture(), 350, 50), 0x123456u);
    texture->Release();
}

// Textures made or released between two draws leave the GL binding of the
// texture those draws use as the device believes it to be: each draw shows
// its own texture's colour, and a texture made under a released one's name
// is not taken for it.
TEST_F(GlDeviceTest, TexturesMadeOrReleasedBetweenDrawsLeaveEachDrawItsOwnTexture)
{
    IDirect3DTexture8 *red = nullptr, *green = nullptr, *blue = nullptr, *gone = nullptr;
    ASSERT_EQ(device->createTextureFromImage(solidImage(4, 4, 0xffff0000), &red), D3D_OK);
    ASSERT_EQ(device->createTextureFromImage(solidImage(4, 4, 0xff00ff00), &green), D3D_OK);
    device->SetTexture(0, red);
    drawScreenRect(0, 0, 50, 50, 0xffffffff);
    ASSERT_EQ(device->createTextureFromImage(solidImage(4, 4, 0xff0000ff), &blue), D3D_OK);
    drawScreenRect(50, 0, 100, 50, 0xffffffff);  // made since: still red
    ASSERT_EQ(device->createTextureFromImage(solidImage(4, 4, 0xff808080), &gone), D3D_OK);
    gone->Release();
    drawScreenRect(100, 0, 150, 50, 0xffffffff);  // made and released since: still red
    device->SetTexture(0, green);
    drawScreenRect(150, 0, 200, 50, 0xffffffff);
    green->Release();  // while bound: the device draws untextured from here
    drawScreenRect(200, 0, 250, 50, 0xff123456);
    IDirect3DTexture8* again = nullptr;  // likely under the released texture's name
    ASSERT_EQ(device->createTextureFromImage(solidImage(4, 4, 0xffffff00), &again), D3D_OK);
    device->SetTexture(0, again);
    drawScreenRect(250, 0, 300, 50, 0xffffffff);
    device->SetTexture(0, blue);
    drawScreenRect(300, 0, 350, 50, 0xffffffff);
    ImageData image = picture();
    const std::uint32_t expected[] = {0xff0000, 0xff0000, 0xff0000, 0x00ff00, 0x123456, 0xffff00, 0x0000ff};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rgb(image, 25 + 50 * i, 25), expected[i]) << "draw " << i;
    device->SetTexture(0, nullptr);
    for (IDirect3DTexture8* texture : {red, blue, again}) texture->Release();
}

TEST_F(GlDeviceTest, MinifiedTextureSamplesItsMipChain)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->createTextureFromImage(solidImage(64, 32, 0xff20c040), &texture), D3D_OK);
    device->SetTexture(0, texture);
    drawScreenRect(100, 100, 104, 102, 0xffffffff);  // 16 times smaller: mip level 4
    EXPECT_LE(colourDistance(rgb(picture(), 101, 100), 0x20c040), 1);
    texture->Release();
}

TEST_F(GlDeviceTest, RefusesImagesItCannotUpload)
{
    ImageData cases[4] = {solidImage(0, 0, 0), solidImage(2, 2, 0), solidImage(1u << 20, 1, 0), solidImage(4, 0, 0)};
    cases[1].pixels.pop_back();  // fewer pixels than the size says
    for (const ImageData& bad : cases) {
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(&cases[0]);
        EXPECT_TRUE(failed(device->createTextureFromImage(bad, &texture))) << bad.width << "x" << bad.height;
        EXPECT_EQ(texture, nullptr);
    }
}

// The game's camera for a new match and its projection.
void setGameCamera(IDirect3DDevice8* device, D3DXMATRIX* viewProjection)
{
    D3DXMATRIX projection, view;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471973f, 1.3333334f, 0.1f, 100.0f);
    D3DXVECTOR3 eye{0, sinf(0.52359867f) * 4.6f, cosf(0.52359867f) * 4.6f}, at{0, 0, 0}, up{0, 1, 0};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    D3DXMatrixMultiply(viewProjection, &view, &projection);
}

// The pixel a table point projects to.
void project(const D3DXMATRIX& m, float x, float y, float z, int* px, int* py)
{
    float cx = x * m._11 + y * m._21 + z * m._31 + m._41;
    float cy = x * m._12 + y * m._22 + z * m._32 + m._42;
    float w = x * m._14 + y * m._24 + z * m._34 + m._44;
    *px = static_cast<int>((cx / w + 1.0f) * 400.0f);
    *py = static_cast<int>((1.0f - cy / w) * 300.0f);
}

// drawModel's world: S x RZ x RX x RY x T with rotX only.
void placeModel(IDirect3DDevice8* device, float x, float z, float rotX)
{
    D3DXMATRIX s, r, t, world;
    D3DXMatrixScaling(&s, 0.15f, 0.15f, 0.15f);
    D3DXMatrixRotationX(&r, rotX);
    D3DXMatrixTranslation(&t, x, 0, z);
    D3DXMatrixMultiply(&world, &s, &r);
    D3DXMatrixMultiply(&world, &world, &t);
    device->SetTransform(D3DTS_WORLD, &world);
}

TEST_F(GlDeviceTest, DiskIsDrawnWhereItsPositionProjects)
{
    const float positions[][2] = {{0.5f, -1.0f}, {-1.2f, 1.8f}, {0.0f, 0.0f}, {1.3f, -2.1f}};
    Mesh disk(device, horizontalSquare(1.2f, 0.3f, true));
    ASSERT_NE(disk.mesh, nullptr);
    D3DXMATRIX viewProjection;
    setGameCamera(device, &viewProjection);
    for (const auto& p : positions) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        placeModel(device, p[0], p[1], 0.0f);
        EXPECT_EQ(disk.mesh->DrawSubset(0), D3D_OK);
        // The top faces up: lit by the scene's light, white after clamping;
        // half a unit across, towards the middle, is beyond its edge.
        int px = 0, py = 0, besideX = 0, besideY = 0;
        project(viewProjection, p[0], 0.045f, p[1], &px, &py);
        project(viewProjection, p[0] > 0 ? p[0] - 0.5f : p[0] + 0.5f, 0.045f, p[1], &besideX, &besideY);
        ImageData image = picture();
        EXPECT_EQ(rgb(image, px, py), 0xffffffu) << p[0] << "," << p[1] << " at " << px << "," << py;
        EXPECT_EQ(rgb(image, besideX, besideY), 0u) << p[0] << "," << p[1];
    }
}

TEST_F(GlDeviceTest, HalfTurnedCopyShowsThroughTheGroundAndTheUprightOneHidesIt)
{
    // Faces down at y = 0.3, as the underside of a model: the half-turned
    // copy lies below the table facing up, the upright copy faces away.
    Mesh underside(device, horizontalSquare(1.2f, 0.3f, false));
    Mesh top(device, horizontalSquare(1.2f, 0.3f, true));
    ASSERT_NE(underside.mesh, nullptr);
    ASSERT_NE(top.mesh, nullptr);
    D3DMATERIAL8 red{};
    red.Diffuse = {1, 0, 0, 1};
    device->SetMaterial(&red);
    device->SetRenderState(D3DRS_AMBIENT, 0);
    D3DXMATRIX viewProjection;
    setGameCamera(device, &viewProjection);

    placeModel(device, -0.8f, 0.5f, 3.141592f);
    underside.mesh->DrawSubset(0);
    placeModel(device, 0.8f, 0.5f, 0.0f);
    top.mesh->DrawSubset(0);
    placeModel(device, 0.0f, -1.5f, 0.0f);
    underside.mesh->DrawSubset(0);

    D3DXMATRIX identity;
    D3DXMatrixTranslation(&identity, 0, 0, 0);
    device->SetTransform(D3DTS_WORLD, &identity);
    SceneVertex ground[4] = {{1.7f, 0, -2.7f, 0xc8f0f0f0, 0, 1},
                             {-1.7f, 0, -2.7f, 0xc8f0f0f0, 1, 1},
                             {-1.7f, 0, 2.7f, 0xc8f0f0f0, 1, 0},
                             {1.7f, 0, 2.7f, 0xc8f0f0f0, 0, 0}};
    device->SetTexture(0, nullptr);
    device->SetVertexShader(SceneFvf);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, ground, sizeof(SceneVertex)), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, 1);

    // Facing up, the light (0.2, -0.5, 0.1) gives 0.5 / |d| = 0.913 of red:
    // 233. Through the ground: 240 x 200/255 over it, the rest 55/255 of it.
    int x = 0, y = 0;
    ImageData image = picture();
    project(viewProjection, -0.8f, -0.045f, 0.5f, &x, &y);
    EXPECT_LE(colourDistance(rgb(image, x, y), 0xeebcbc), 2) << std::hex << rgb(image, x, y);
    project(viewProjection, 0.8f, 0.045f, 0.5f, &x, &y);
    EXPECT_LE(colourDistance(rgb(image, x, y), 0xe90000), 2) << std::hex << rgb(image, x, y);
    project(viewProjection, 0.0f, 0.045f, -1.5f, &x, &y);
    EXPECT_LE(colourDistance(rgb(image, x, y), 0xbcbcbc), 1) << std::hex << rgb(image, x, y);
    EXPECT_EQ(rgb(image, 2, 2), 0u);  // beyond the ground's corners
}

}  // namespace
