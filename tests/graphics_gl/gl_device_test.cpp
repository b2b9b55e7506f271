// The device on its own: making it, clearing, blended screen rectangles,
// culling, presenting.
#include <gtest/gtest.h>

#include "render/gl/gl_present.h"
#include "render/gl/pixel_scale.h"
#include "tests/graphics_gl/gl_fixture.h"

namespace {

TEST(GlDirect3D, RefusesAnotherSdkVersionAndAWindowWithoutSurface)
{
    // The version must match exactly; one higher already gives no object.
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
    WindowHandle gameWindow = openTestWindow();
    ASSERT_NE(gameWindow, NoWindow);
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3DDISPLAYMODE mode{};
    direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_GT(mode.Width, 0u);

    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    // No window, and a handle the window layer knows nothing of.
    for (WindowHandle window : {NoWindow, gameWindow + 1000}) {
        // The pointer starts as a non-null dummy that is never used as a device, so the null check
        // below proves that a failing CreateDevice writes null itself.
        IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&parameters);
        EXPECT_TRUE(failed(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device)))
            << window;
        EXPECT_EQ(device, nullptr);
    }
    // A count of 0 shows that the failed CreateDevice calls left no reference to the object
    // behind.
    EXPECT_EQ(direct3d->Release(), 0u);
}

// The windowed and the full-screen present parameters each give a device
// that draws; the full-screen one in 16-bit colour.
TEST(GlDirect3D, MakesADeviceForEitherScreenMode)
{
    WindowHandle gameWindow = openTestWindow();
    ASSERT_NE(gameWindow, NoWindow);
    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    const struct {
        D3DFORMAT format;
        std::int32_t windowed;
        // In 5-6-5 colour 0x0a keeps only its top bits: 10 >> 3 = 1 for red and blue, 10 >> 2 = 2
        // for green, and both widen back to 8.
        std::uint32_t expected;  // 0x0a0a0a as the back buffer keeps it
    } modes[] = {{D3DFMT_X8R8G8B8, 1, 0x0a0a0a}, {D3DFMT_R5G6B5, 0, 0x080808}};
    for (const auto& mode : modes) {
        // The fields are filled by position, so their order matters. The window field stays
        // NoWindow, and the device takes the window passed to CreateDevice.
        D3DPRESENT_PARAMETERS parameters{
            800, 600, mode.format, 1, 0, D3DSWAPEFFECT_COPY, NoWindow, mode.windowed, 1, D3DFMT_D16, 0, 0, 0};
        IDirect3DDevice8* device = nullptr;
        ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, gameWindow,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
                  D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff0a0a0a, 1.0f, 0);
        ImageData image;
        ASSERT_TRUE(readBackBuffer(device, &image));
        // Row 300, column 400, the middle of the picture; the mask drops the alpha byte.
        EXPECT_EQ(image.pixels[300 * 800 + 400] & 0xFFFFFFu, mode.expected) << mode.format;
        EXPECT_EQ(device->Present(nullptr, nullptr, NoWindow, nullptr), D3D_OK);
        // The device has to be gone entirely before the next pass makes another for the same
        // window.
        EXPECT_EQ(device->Release(), 0u);
    }
    direct3d->Release();
}

TEST_F(GlDeviceTest, ClearFillsTheWholeTargetOrItsRectangles)
{
    // The second colour has alpha 0 and must still arrive in full, since Clear does not blend. The
    // last is black, which the rectangle checks below rely on as their background.
    for (D3DCOLOR colour : {0xff336699u, 0x00c0ffeeu, 0xff000000u}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
        ImageData image = picture();
        for (int y : {0, 299, 599})
            for (int x : {0, 400, 799}) EXPECT_EQ(rgb(image, x, y), colour & 0xFFFFFFu) << x << "," << y;
    }
    // Right and bottom edges are exclusive: column 29 and row 39 are the last ones filled, 30 and
    // 40 stay black. The second rectangle is clipped to the picture, so it reaches pixel (799,
    // 599).
    RECT rects[2] = {{10, 20, 30, 40}, {700, 500, 900, 700}};  // the second runs off the picture
    device->Clear(2, rects, D3DCLEAR_TARGET, 0xff102030, 1.0f, 0);
    ImageData image = picture();
    EXPECT_EQ(rgb(image, 10, 20), 0x102030u);
    EXPECT_EQ(rgb(image, 29, 39), 0x102030u);
    EXPECT_EQ(rgb(image, 30, 39), 0u);
    EXPECT_EQ(rgb(image, 29, 40), 0u);
    EXPECT_EQ(rgb(image, 9, 20), 0u);
    EXPECT_EQ(rgb(image, 799, 599), 0x102030u);
    EXPECT_EQ(rgb(image, 699, 599), 0u);
}

struct BandCase {
    D3DCOLOR background;
    D3DCOLOR band;
    bool blend;
    std::uint32_t expected;
};

TEST_F(GlDeviceTest, BandCoversItsRowsAndBlendsBySourceAlpha)
{
    // Blending gives band * a + background * (1 - a). Black at alpha 100 over 0x80 leaves 128 *
    // 155 / 255 = 78, or 0x4e; white at alpha 160 over 0x20 gives 160 + 32 * 95 / 255 = 172, or
    // 0xac.
    const BandCase cases[] = {
        {0xff808080, 0x64000000, true, 0x4e4e4e},   // the start banner's black at alpha 100
        {0xff204060, 0xa0ffffff, true, 0xacb8c4},   // the match-over band, white at alpha 160
        {0xff000000, 0xff102030, true, 0x102030},   // opaque: byte order of the colour
        {0xff000000, 0x10a0b0c0, false, 0xa0b0c0},  // blending off ignores alpha
    };
    for (const BandCase& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, c.background, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend ? 1 : 0);
        // Covers rows 260 to 319; the bottom edge at 320 is exclusive, which the checks on 259 and
        // 320 pin down.
        drawScreenRect(0, 260, 800, 320, c.band);
        ImageData image = picture();
        std::uint32_t outside = c.background & 0xFFFFFFu;
        for (int x : {0, 400, 799}) {
            // One step of difference is allowed for rounding in the blend; the rows outside the
            // band must match exactly.
            EXPECT_LE(colourDistance(rgb(image, x, 260), c.expected), 1) << std::hex << c.band << " x " << x;
            EXPECT_LE(colourDistance(rgb(image, x, 319), c.expected), 1) << std::hex << c.band << " x " << x;
            EXPECT_EQ(rgb(image, x, 259), outside) << std::hex << c.band;
            EXPECT_EQ(rgb(image, x, 320), outside) << std::hex << c.band;
        }
    }
}

struct CullCase {
    // Names the winding that is dropped, not the one kept: D3DCULL_CCW removes counter-clockwise
    // faces.
    std::uint32_t cullMode;
    bool clockwise;  // as seen on screen
    bool drawn;
};

// A triangle over the point (300, 250) of the picture, as screen vertices
// and as scene vertices through identity transforms.
void drawTriangle(IDirect3DDevice8* device, bool screen, bool clockwise)
{
    // Top left, top right, bottom left: clockwise on screen.
    ScreenVertex s[3] = {{200, 150, 0.5f, 1, 0xffffffff, 0, 0},
                         {600, 150, 0.5f, 1, 0xffffffff, 0, 0},
                         {200, 450, 0.5f, 1, 0xffffffff, 0, 0}};
    // These land on the same pixels as the screen vertices: x -0.5 maps to (1 - 0.5) / 2 * 800 =
    // 200, and y 0.5, pointing up, to (1 - 0.5) / 2 * 600 = 150.
    SceneVertex w[3] = {{-0.5f, 0.5f, 0.5f, 0xffffffff, 0, 0},
                        {0.5f, 0.5f, 0.5f, 0xffffffff, 0, 0},
                        {-0.5f, -0.5f, 0.5f, 0xffffffff, 0, 0}};
    if (!clockwise) {
        // Swapping two corners reverses the winding while the area covered stays the same.
        std::swap(s[1], s[2]);
        std::swap(w[1], w[2]);
    }
    // In this interface the vertex format code is set through SetVertexShader; it must match the
    // vertex type and stride of the draw that follows.
    device->SetVertexShader(screen ? ScreenFvf : SceneFvf);
    if (screen) EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, s, sizeof(ScreenVertex)), D3D_OK);
    else EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, w, sizeof(SceneVertex)), D3D_OK);
}

TEST_F(GlDeviceTest, CullModeDropsTheFacesOfItsWindingOnScreen)
{
    const CullCase cases[] = {
        {D3DCULL_CCW, true, true}, {D3DCULL_CCW, false, false}, {D3DCULL_CW, true, false},
        {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true},  {D3DCULL_NONE, false, true},
    };
    // Without lighting the scene triangle shows its white vertex colour, which the check expects.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // Scene y points up and screen y down, so a wrong flip in either path would swap its windings;
    // both kinds must give the same answers.
    for (bool screen : {true, false})
        for (const CullCase& c : cases) {
            // Each case starts from black, so a culled triangle reads as 0 and nothing is left
            // from the case before.
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
            device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
            drawTriangle(device, screen, c.clockwise);
            ImageData image = picture();
            EXPECT_EQ(rgb(image, 300, 250), c.drawn ? 0xffffffu : 0u)
                << (screen ? "screen" : "scene") << " cull " << c.cullMode << " clockwise " << c.clockwise;
            EXPECT_EQ(rgb(image, 500, 400), 0u);  // beyond the hypotenuse
        }
}

TEST_F(GlDeviceTest, NearerFragmentsWinAndEqualDepthPasses)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // A square from (100, 200) to (300, 400) around the sampled point (200, 300). Its corners run
    // clockwise on screen, the winding D3DCULL_CCW keeps.
    ScreenVertex nearQuad[4] = {{300, 200, 0.2f, 1, 0xff0000ff, 0, 0},
                                {300, 400, 0.2f, 1, 0xff0000ff, 0, 0},
                                {100, 400, 0.2f, 1, 0xff0000ff, 0, 0},
                                {100, 200, 0.2f, 1, 0xff0000ff, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(ScreenVertex)), D3D_OK);
    // Farther: hidden; the same depth again: drawn (less-or-equal).
    for (ScreenVertex& v : nearQuad) v.z = 0.6f, v.colour = 0xffff0000;
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(ScreenVertex));
    // Still the blue of the first draw: depth 0.6 fails against the stored 0.2.
    EXPECT_EQ(rgb(picture(), 200, 300), 0x0000ffu);
    for (ScreenVertex& v : nearQuad) v.z = 0.2f, v.colour = 0xff00ff00;
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(ScreenVertex));
    EXPECT_EQ(rgb(picture(), 200, 300), 0x00ff00u);
    // Depth test off: the farther one is drawn.
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // At 0.9 this is behind all that was drawn before, so it can only show if depth is not
    // compared.
    for (ScreenVertex& v : nearQuad) v.z = 0.9f, v.colour = 0xffff0000;
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nearQuad, sizeof(ScreenVertex));
    EXPECT_EQ(rgb(picture(), 200, 300), 0xff0000u);
}

// Refused calls must return an error and leave the picture alone. In the huge draw, 0x40000000
// triangles need 0xC0000000 vertices: that count still fits in 32 bits, but its size in bytes does
// not.
TEST_F(GlDeviceTest, RejectsDrawsItCannotMakeSenseOf)
{
    ScreenVertex quad[4] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, nullptr, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 8), D3DERR_INVALIDCALL);  // stride too short
    EXPECT_EQ(device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(99), 2, quad, sizeof(ScreenVertex)),
              D3DERR_INVALIDCALL);
    // More vertices than any stream could hold, from a tiny array: refused
    // before reading.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0x40000000u, quad, sizeof(ScreenVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShader(0x008), D3DERR_INVALIDCALL);  // no position of a known kind
    // Unlike a bad draw, an unknown render state is accepted and reported as D3D_OK.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(9999), 5), D3D_OK);
    // The picture is still black, so none of the calls above drew anything.
    EXPECT_EQ(rgb(picture(), 400, 300), 0u);
}

TEST_F(GlDeviceTest, PresentSucceedsAndKeepsTheBackBuffer)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff445566, 1.0f, 0);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    RECT destination{0, 0, 800, 600};
    // Several presents in a row would reveal a device that alternates between buffers, as the
    // pixel read afterwards must still hold the cleared colour.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(device->Present(nullptr, &destination, NoWindow, nullptr), D3D_OK);
    EXPECT_EQ(rgb(picture(), 123, 456), 0x445566u);
    // The fields left at zero include the back buffer format and Windowed, and Reset has to accept
    // them so.
    D3DPRESENT_PARAMETERS same{};
    same.BackBufferWidth = 800;
    same.BackBufferHeight = 600;
    same.EnableAutoDepthStencil = 1;
    EXPECT_EQ(device->Reset(&same), D3D_OK);
}

struct AreaCase {
    int width, height;
    PresentArea expected;
};

TEST(GlPresentArea, FillsTheDrawableKeepingTheAspect)
{
    // The smaller of the two ratios sets the size and the rest is split evenly. For 1920 by 1080,
    // 1080 / 600 = 1.8 gives a width of 1440 and a left margin of (1920 - 1440) / 2 = 240. At 1601
    // the spare 801 columns halve to 400, rounded down. An empty drawable gives an empty area.
    const AreaCase cases[] = {
        {800, 600, {0, 0, 800, 600}},    {1024, 768, {0, 0, 1024, 768}},  {1920, 1080, {240, 0, 1440, 1080}},
        {800, 1000, {0, 200, 800, 600}}, {1601, 600, {400, 0, 800, 600}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const AreaCase& c : cases) {
        PresentArea area = presentArea(c.width, c.height, 800, 600);
        EXPECT_EQ(area.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_EQ(area.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(area.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(area.height, c.expected.height) << c.width << "x" << c.height;
    }
}

TEST(GlPixelScale, IsTheDrawableOverTheWindowToTheNearestQuarter)
{
    struct ScaleCase {
        int drawable, window;
        float expected;
    };
    // 1601 / 801 is about 1.9988 and snaps to 2, while 700 / 800 gives 1. A result of 0 stands for
    // a size that is not known. 16000 / 800 would be 20, but a side of 800 may grow only to 8192,
    // and that limit of 10.24 is not rounded to a quarter.
    const ScaleCase cases[] = {
        {800, 800, 1.0f},
        {1600, 800, 2.0f},
        {1000, 800, 1.25f},
        {1200, 800, 1.5f},
        {1601, 801, 2.0f},  // a window in the desktop's units being resized
        {700, 800, 1.0f},
        {0, 800, 0.0f},
        {1600, 0, 0.0f},                 // not known: nothing changes
        {16000, 800, 8192.0f / 800.0f},  // no back buffer beyond the largest
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(pixelScaleOf(c.drawable, c.window, 800, 8192), c.expected) << c.drawable << " over " << c.window;
    EXPECT_EQ(scaledSide(600, 1.25f), 750);
    // Each edge is scaled by itself: 260 * 1.5 = 390 and 320 * 1.5 = 480.
    const RECT band = scaledRect(RECT{0, 260, 800, 320}, 1.5f, 1.5f);
    EXPECT_EQ(band.top, 390);
    EXPECT_EQ(band.bottom, 480);
}

}  // namespace
