/*
 * Opens a single window per process and hangs one Direct3D 8 device on it, shared by the tests of
 * a suite through static pointers. A failed window or device leaves the device pointer null
 * without a report; the per-test set-up then turns that into a failure before the test body runs.
 * Each test starts from a fully restated frame, draws, and reads the back buffer as an image. The
 * mesh builders need no device: they return plain vertex and index data whose winding agrees with
 * the culling set for the frame.
 */
#include "tests/graphics_gl/gl_fixture.h"

#include "platform/window_system.h"

namespace {

std::intptr_t testWindowProcedure(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

}  // namespace

WindowHandle openTestWindow()
{
    // Kept only once creation succeeds: after a failure it is still NoWindow, so the next call
    // tries again from the start.
    static WindowHandle window = NoWindow;
    // Set before the window calls below, because SDL reads the variable when it starts its video;
    // the final 0 keeps a value already in the environment.
    if (window != NoWindow) return window;
    // Asked for by name, the offscreen driver counts as a display.
    // Unless the run names another driver: on Windows the offscreen one has
    // no OpenGL, and the tests run on the windows driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = testWindowProcedure;
    windowClass.className = "graphics_gl_test";
    if (!registerWindowClass(windowClass)) return NoWindow;
    window = createWindow("graphics_gl_test", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 800, 600,
                          nullptr, false);
    return window;
}

IDirect3D8* GlDeviceTest::direct3d = nullptr;
IDirect3DDevice8* GlDeviceTest::device = nullptr;

void GlDeviceTest::SetUpTestSuite()
{
    // A device still held is used again; teardown nulls the pointer so that the next suite makes
    // its own.
    if (device != nullptr) return;
    WindowHandle window = openTestWindow();
    if (window == NoWindow) return;
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (direct3d == nullptr) return;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.Windowed = 1;
    // The depth buffer is needed by the D3DCLEAR_ZBUFFER clear and the depth test in resetFrame.
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    if (failed(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &parameters, &device)))
        device = nullptr;
}

void GlDeviceTest::TearDownTestSuite()
{
    if (device != nullptr) {
        // Release returns the references still held, so anything but 0 shows that one taken on the
        // device was not given back.
        EXPECT_EQ(device->Release(), 0u);
    }
    if (direct3d != nullptr) direct3d->Release();
    device = nullptr;
    direct3d = nullptr;
}

void GlDeviceTest::SetUp()
{
    ASSERT_NE(device, nullptr) << "no OpenGL device on the offscreen driver";
    resetFrame();
}

// Device state outlives a test, so whatever a test may change and another relies on has to be
// restated here.
void GlDeviceTest::resetFrame()
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_LIGHTING, 1);
    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    // The light travels downwards, so upward normals catch it: for (0, 1, 0) the cosine is 0.5 /
    // sqrt(0.30), about 0.91, while for (0, 0, -1) it is 0.1 / sqrt(0.30), about 0.18.
    light.Direction = {0.2f, -0.5f, 0.1f};
    device->SetLight(0, &light);
    device->LightEnable(0, 1);
    device->SetRenderState(D3DRS_AMBIENT, 0x00707070);
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    // With all three transforms identity, scene vertices are given directly in clip space: x and y
    // from -1 to 1, z from 0 to 1.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetTexture(0, nullptr);
    device->SetVertexShader(ScreenFvf);
}

ImageData GlDeviceTest::picture() const
{
    ImageData image;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // after a failed read the image is still returned.
    EXPECT_TRUE(readBackBuffer(device, &image));
    EXPECT_EQ(image.width, 800u);
    EXPECT_EQ(image.height, 600u);
    return image;
}

void GlDeviceTest::drawScreenRect(float left, float top, float right, float bottom, std::uint32_t colour, float u0,
                                  float v0, float u1, float v1)
{
    // The fan runs clockwise on screen, where y grows downwards, so it survives D3DCULL_CCW;
    // swapping left and right alone would reverse it and nothing would be drawn. Depth 0 is the
    // nearest, which puts the rectangle over earlier drawing.
    ScreenVertex quad[4] = {{right, top, 0.0f, 1.0f, colour, u1, v0},
                            {right, bottom, 0.0f, 1.0f, colour, u1, v1},
                            {left, bottom, 0.0f, 1.0f, colour, u0, v1},
                            {left, top, 0.0f, 1.0f, colour, u0, v0}};
    device->SetVertexShader(ScreenFvf);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

MeshData horizontalSquare(float half, float height, bool faceUp)
{
    MeshData mesh;
    // The normal decides the lighting and the index order the culling, so both must follow faceUp
    // together.
    float ny = faceUp ? 1.0f : -1.0f;
    // Left-handed, y up: seen from above (looking down -y, with +z away),
    // the corners -x-z, -x+z, +x+z go clockwise.
    mesh.vertices = {{-half, height, -half, 0, ny, 0, 0, 1},
                     {-half, height, half, 0, ny, 0, 0, 0},
                     {half, height, half, 0, ny, 0, 1, 0},
                     {half, height, -half, 0, ny, 0, 1, 1}};
    if (faceUp) mesh.indices = {0, 1, 2, 0, 2, 3};
    else mesh.indices = {0, 2, 1, 0, 3, 2};
    // First index and index count: both triangles, six indices, in one subset.
    mesh.subsets = {{0, 6}};
    mesh.materialCount = 1;
    return mesh;
}

MeshData facingSquare()
{
    MeshData mesh;
    // Top left, top middle, top right, bottom right, bottom middle, bottom left.
    mesh.vertices = {{-0.5f, 0.5f, 0, 0, 0, -1, 0, 0},    {0.0f, 0.5f, 0, 0, 0, -1, 0.5f, 0},
                     {0.5f, 0.5f, 0, 0, 0, -1, 1, 0},     {0.5f, -0.5f, 0, 0, 0, -1, 1, 1},
                     {0.0f, -0.5f, 0, 0, 0, -1, 0.5f, 1}, {-0.5f, -0.5f, 0, 0, 0, -1, 0, 1}};
    // The first six indices make the left half, the next six the right; vertices 1 and 4 on the
    // middle line serve both. Reordering the triangles would move them between the subsets below,
    // where {6, 6} starts at the seventh index.
    mesh.indices = {0, 1, 4, 0, 4, 5, 1, 2, 3, 1, 3, 4};
    mesh.subsets = {{0, 6}, {6, 6}};
    mesh.materialCount = 2;
    return mesh;
}
