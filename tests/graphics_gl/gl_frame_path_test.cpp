// The cheaper frame against the one it replaced: the shader variants and the
// unblended opaque draws give the pixels of the single program with uniform
// branches that blended everything, and the frame drawn straight into the
// window gives the pixels of the offscreen frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/graphics_gl/gl_fixture.h"

namespace {

constexpr std::uint32_t SelectArg1 = 2, SelectArg2 = 3, Disable = 1;

struct StageCase {
    std::uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
};

// Pixels that differ between two pictures of the same size.
int differingPixels(const ImageData& a, const ImageData& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        count += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
    return count;
}

// The camera the frames here are seen through: from above, tilted.
void seenThroughATiltedCamera(IDirect3DDevice8* on)
{
    D3DXMATRIX view, projection;
    D3DXVECTOR3 eye{0.1f, 1.5f, -1.2f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471973f, 1.3333334f, 0.1f, 100.0f);
    on->SetTransform(D3DTS_VIEW, &view);
    on->SetTransform(D3DTS_PROJECTION, &projection);
}

class GlFramePathTest : public GlDeviceTest {
protected:
    void TearDown() override { useFramePath(device, ""); }

    // The same drawing as the previous renderer would draw it, then as
    // today's; both pictures.
    template <typename Draw>
    std::pair<ImageData, ImageData> bothWays(const char* previousParts, Draw draw)
    {
        useFramePath(device, previousParts);
        resetFrame();
        draw();
        ImageData before = picture();
        useFramePath(device, "");
        resetFrame();
        draw();
        return {before, picture()};
    }
};

TEST_F(GlFramePathTest, EveryStageCombinationDrawsAsTheBranchingProgram)
{
    // Texels of four alphas, opaque among them; a texture wholly opaque.
    ImageData mixed;
    mixed.width = mixed.height = 2;
    mixed.pixels = {0xffff0000, 0x8000ff00, 0x400000ff, 0x00ffffff};
    ImageData opaque;
    opaque.width = opaque.height = 2;
    opaque.pixels = {0xffff8000, 0xff00ff80, 0xff8000ff, 0xffffffff};
    IDirect3DTexture8* textures[2] = {nullptr, nullptr};
    ASSERT_EQ(device->createTextureFromImage(mixed, &textures[0]), D3D_OK);
    ASSERT_EQ(device->createTextureFromImage(opaque, &textures[1]), D3D_OK);

    const StageCase cases[] = {
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},  // the game's
        {SelectArg1, D3DTA_TEXTURE, D3DTA_DIFFUSE, SelectArg1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
        {SelectArg2, D3DTA_TEXTURE, D3DTA_DIFFUSE, SelectArg1, D3DTA_DIFFUSE, D3DTA_TEXTURE},
        {Disable, D3DTA_TEXTURE, D3DTA_DIFFUSE, SelectArg2, D3DTA_DIFFUSE, D3DTA_TEXTURE},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_DIFFUSE},
        {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, Disable, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    };
    for (const StageCase& c : cases)
        for (IDirect3DTexture8* texture : {textures[0], textures[1], static_cast<IDirect3DTexture8*>(nullptr)})
            for (std::uint32_t diffuse : {0xff80c040u, 0x9080c040u}) {
                auto pictures = bothWays("shaders,blend", [&] {
                    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff336699, 1.0f, 0);
                    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
                    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colourArg1);
                    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colourArg2);
                    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
                    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
                    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
                    device->SetTexture(0, texture);
                    drawScreenRect(100, 100, 300, 300, diffuse);
                    // Unlit scene vertices through identity transforms.
                    SceneVertex quad[4] = {{0.2f, 0.6f, 0.5f, diffuse, 0, 0},
                                           {0.6f, 0.6f, 0.5f, diffuse, 1, 0},
                                           {0.6f, 0.2f, 0.5f, diffuse, 1, 1},
                                           {0.2f, 0.2f, 0.5f, diffuse, 0, 1}};
                    device->SetRenderState(D3DRS_LIGHTING, 0);
                    device->SetVertexShader(SceneFvf);
                    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SceneVertex));
                });
                EXPECT_EQ(differingPixels(pictures.first, pictures.second), 0)
                    << "ops " << c.colourOp << "," << c.alphaOp << " args " << c.colourArg1 << c.colourArg2
                    << c.alphaArg1 << c.alphaArg2 << " texture "
                    << (texture == nullptr       ? 0
                        : texture == textures[0] ? 1
                                                 : 2)
                    << std::hex << " diffuse " << diffuse;
            }
    for (IDirect3DTexture8* texture : textures) texture->Release();
}

TEST_F(GlFramePathTest, FrameDrawnStraightIntoTheWindowMatchesTheOffscreenOne)
{
    MeshData square = horizontalSquare(0.4f, 0.0f, true);
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(device->createMesh(square, &mesh), D3D_OK);
    auto pictures = bothWays("copy", [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff102030, 1.0f, 0);
        const RECT rects[2] = {{10, 20, 130, 90}, {700, 500, 900, 700}};
        device->Clear(2, rects, D3DCLEAR_TARGET, 0xff405060, 1.0f, 0);
        // Culling by the winding on screen: one triangle kept, one dropped,
        // as screen and as scene vertices.
        ScreenVertex kept[3] = {{200.3f, 150.2f, 0.5f, 1, 0xffc08040, 0, 0},
                                {600.7f, 170.4f, 0.5f, 1, 0xff40c080, 0, 0},
                                {230.1f, 450.6f, 0.5f, 1, 0xff8040c0, 0, 0}};
        ScreenVertex dropped[3] = {kept[0], kept[2], kept[1]};
        device->SetVertexShader(ScreenFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kept, sizeof(ScreenVertex));
        for (ScreenVertex& v : dropped) v.colour = 0xffffffff;
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, dropped, sizeof(ScreenVertex));
        // A lit mesh seen from above through a tilted camera.
        seenThroughATiltedCamera(device);
        mesh->DrawSubset(0);
        // A translucent band over it all.
        device->SetTexture(0, nullptr);
        drawScreenRect(0, 260, 800, 320, 0x64000000);
    });
    EXPECT_EQ(differingPixels(pictures.first, pictures.second), 0);
    // Both frames drew something: the kept triangle, the mesh.
    EXPECT_NE(rgb(pictures.second, 300, 200), 0x102030u);
    mesh->Release();
}

TEST_F(GlFramePathTest, TheWarmUpsDeviceDrawsTheWindowDevicesFrameIntoTheCurrentDrawable)
{
    MeshData square = horizontalSquare(0.4f, 0.0f, true);
    // A lit, textured mesh through a tilted camera, a triangle and a band.
    auto frame = [&](IDirect3DDevice8* on) {
        ID3DXMesh* mesh = nullptr;
        ImageData pattern;
        pattern.width = pattern.height = 8;
        for (std::uint32_t i = 0; i < 64; ++i) pattern.pixels.push_back(0xff000000u | (i * 2654435761u >> 8));
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(on->createMesh(square, &mesh), D3D_OK);
        EXPECT_EQ(on->createTextureFromImage(pattern, &texture), D3D_OK);
        IDirect3DDevice8* windowDevice = device;
        device = on;  // the fixture's helpers draw on `device`
        resetFrame();
        seenThroughATiltedCamera(on);
        on->SetTexture(0, texture);
        if (mesh) mesh->DrawSubset(0);
        on->SetTexture(0, nullptr);
        ScreenVertex triangle[3] = {{200.3f, 150.2f, 0.5f, 1, 0xffc08040, 0, 0},
                                    {600.7f, 170.4f, 0.5f, 1, 0xff40c080, 0, 0},
                                    {230.1f, 450.6f, 0.5f, 1, 0xff8040c0, 0, 0}};
        on->SetVertexShader(ScreenFvf);
        on->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
        drawScreenRect(0, 260, 800, 320, 0x64000000);
        on->Present(nullptr, nullptr, NoWindow, nullptr);
        device = windowDevice;
        if (texture) texture->Release();
        if (mesh) mesh->Release();
    };
    frame(device);
    ImageData byTheWindowsDevice;
    ASSERT_TRUE(readWindow(device, &byTheWindowsDevice));
    // The window's device and the warm-up's share the context here; the
    // window's drawable holds whatever the warm-up's device drew.
    resetFrame();
    device->Present(nullptr, nullptr, NoWindow, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    IDirect3DDevice8* warmUp = createDeviceOnCurrentContext(parameters);
    ASSERT_NE(warmUp, nullptr);
    frame(warmUp);
    warmUp->Release();
    useFramePath(device, "");  // the GL state changed behind the window's device
    ImageData byTheWarmUpsDevice;
    ASSERT_TRUE(readWindow(device, &byTheWarmUpsDevice));
    EXPECT_EQ(differingPixels(byTheWindowsDevice, byTheWarmUpsDevice), 0);
    EXPECT_NE(rgb(byTheWarmUpsDevice, 300, 200), 0u);  // the triangle is there
}

TEST_F(GlFramePathTest, DrawsRepeatedFromTheirPicturesGiveTheirOwnPixels)
{
    // A mesh whose one subset covers itself: a square over a larger one,
    // lit, textured with a pattern, seen through a tilted camera.
    MeshData mesh = horizontalSquare(0.6f, -0.2f, true);
    MeshData upper = horizontalSquare(0.3f, 0.1f, true);
    for (std::uint32_t index : upper.indices) mesh.indices.push_back(index + 4);
    mesh.vertices.insert(mesh.vertices.end(), upper.vertices.begin(), upper.vertices.end());
    mesh.subsets = {{0, 12}};
    ImageData pattern;
    pattern.width = pattern.height = 16;
    for (std::uint32_t i = 0; i < 256; ++i) pattern.pixels.push_back(0xff000000u | (i * 2654435761u >> 8));
    ID3DXMesh* model = nullptr;
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->createMesh(mesh, &model), D3D_OK);
    ASSERT_EQ(device->createTextureFromImage(pattern, &texture), D3D_OK);

    // Still for three frames, then the mesh moves, then its material changes
    // for three more (a picture is made in the third frame a draw comes);
    // a translucent textured quad over it all the while, and a band.
    auto frame = [&](int number) {
        resetFrame();
        D3DXMATRIX view, projection, world;
        D3DXVECTOR3 eye{0.1f, 1.5f, -1.2f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0471973f, 1.3333334f, 0.1f, 100.0f);
        D3DXMatrixTranslation(&world, number >= 4 ? 0.05f : 0.0f, 0.0f, 0.0f);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        if (number >= 5) {
            D3DMATERIAL8 material{};
            material.Diffuse = {0.9f, 0.6f, 0.3f, 1.0f};
            material.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
            device->SetMaterial(&material);
        }
        device->SetTexture(0, texture);
        model->DrawSubset(0);
        D3DXMatrixTranslation(&world, 0.0f, 0.0f, 0.0f);
        device->SetTransform(D3DTS_WORLD, &world);
        SceneVertex quad[4] = {{0.5f, 0.0f, -0.5f, 0xc8f0e0d0, 0, 1},
                               {-0.5f, 0.0f, -0.5f, 0xc8f0e0d0, 1, 1},
                               {-0.5f, 0.0f, 0.5f, 0xc8f0e0d0, 1, 0},
                               {0.5f, 0.0f, 0.5f, 0xc8f0e0d0, 0, 0}};
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetVertexShader(SceneFvf);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SceneVertex));
        device->SetRenderState(D3DRS_LIGHTING, 1);
        drawScreenRect(0, 260, 800, 320, 0x64000000);
        ImageData shown = picture();
        device->Present(nullptr, nullptr, NoWindow, nullptr);
        return shown;
    };
    constexpr int Frames = 7;
    // Straight into the window, and into the offscreen back buffer.
    const std::pair<const char*, const char*> paths[] = {{"repeat", ""}, {"copy,repeat", "copy"}};
    for (const auto& [everyTime, fromPictures] : paths) {
        std::vector<ImageData> drawn, repeated;
        useFramePath(device, everyTime);
        for (int number = 1; number <= Frames; ++number) drawn.push_back(frame(number));
        useFramePath(device, fromPictures);
        for (int number = 1; number <= Frames; ++number) repeated.push_back(frame(number));
        for (int i = 0; i < Frames; ++i)
            EXPECT_EQ(differingPixels(drawn[i], repeated[i]), 0) << fromPictures << " frame " << i + 1;
        // Something was drawn, and the mesh moved.
        ImageData black = repeated[2];
        std::fill(black.pixels.begin(), black.pixels.end(), 0u);
        EXPECT_GT(differingPixels(repeated[2], black), 10000);
        EXPECT_GT(differingPixels(repeated[2], repeated[3]), 0);
    }
    texture->Release();
    model->Release();
}

}  // namespace

// A full screen wider than the picture on a software renderer: the picture
// the processor scales into the window's memory is the renderer's own
// scaled copy within a level, bars and all.
TEST(GlScaledPresent, ProcessorScaleShowsTheRenderersScaledCopy)
{
    WindowHandle gameWindow = openTestWindow();  // 800 x 600
    ASSERT_NE(gameWindow, NoWindow);
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // A 5:3 picture in 16-bit colour, as full screen asks: 800 x 480 of the
    // window, black bars of 60 rows above and below.
    D3DPRESENT_PARAMETERS parameters{500, 300, D3DFMT_R5G6B5, 1, 0, D3DSWAPEFFECT_COPY, NoWindow, 0, 1, D3DFMT_D16, 0,
                                     0,   0};
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, gameWindow,
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
              D3D_OK);
    auto present = [&](const char* previousParts) {
        useFramePath(device, previousParts);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203040, 1.0f, 0);
        // Colour gradients and hard edges, where filtering shows.
        ScreenVertex triangles[6] = {
            {10.0f, 5.0f, 0.5f, 1, 0xffff0000, 0, 0},    {490.0f, 40.0f, 0.5f, 1, 0xff00ff00, 0, 0},
            {60.0f, 295.0f, 0.5f, 1, 0xff0000ff, 0, 0},  {250.5f, 100.25f, 0.5f, 1, 0xffffffff, 0, 0},
            {470.0f, 290.0f, 0.5f, 1, 0xff000000, 0, 0}, {300.0f, 280.0f, 0.5f, 1, 0xffffff00, 0, 0}};
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetVertexShader(ScreenFvf);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, triangles, sizeof(ScreenVertex));
        device->EndScene();
        EXPECT_EQ(device->Present(nullptr, nullptr, NoWindow, nullptr), D3D_OK);
        ImageData shown;
        EXPECT_TRUE(readWindow(device, &shown));
        return shown;
    };
    const ImageData byRenderer = present("scale");
    const ImageData byProcessor = present("");
    ASSERT_EQ(byProcessor.width, 800u);
    ASSERT_EQ(byProcessor.height, 600u);
    ASSERT_EQ(byRenderer.pixels.size(), byProcessor.pixels.size());
    int worst = 0, lit = 0, litBars = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const std::uint32_t a = byRenderer.pixels[y * 800 + x], b = byProcessor.pixels[y * 800 + x];
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(
                    worst, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
            const bool inBar = y < 60 || y >= 540;
            if ((b & 0xFFFFFFu) != 0) (inBar ? litBars : lit) += 1;
        }
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(litBars, 0);
    EXPECT_EQ(lit, 800 * 480);  // the clear colour or a triangle everywhere
    EXPECT_EQ(device->Release(), 0u);
    direct3d->Release();
}
