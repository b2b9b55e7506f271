// The full-screen present on a private X server: the game's own pair of
// window images shared with the server shows, frame after frame, the
// pixels SDL's window surface shows, bars and all, also when the picture
// takes another place in the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "render/gl/gl_readback.h"
#include "render/graphics_layer.h"
#include "render/loaders/image_data.h"
#include "tests/private_xvfb.h"

namespace {

std::intptr_t testWindowProcedure(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return defWindowProc(window, message, wParam, lParam);
}

// Ended after the window system lets go of it at exit (it closes SDL then),
// so that the game's lost-display handler does not end the test first.
struct Server {
    pid_t pid = 0;
    ~Server()
    {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

constexpr int WindowWidth = 800, WindowHeight = 600;

}  // namespace

TEST(GlWindowImages, TheOwnPairShowsWhatSdlsWindowSurfaceShows)
{
    static Server server;  // made before the window system registers its clean-up
    std::string display;
    server.pid = startXvfb(&display);
    ASSERT_GT(server.pid, 0) << "no Xvfb";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    WindowClass windowClass{};
    windowClass.size = 48;
    windowClass.procedure = testWindowProcedure;
    windowClass.className = "gl_window_images_test";
    ASSERT_TRUE(registerWindowClass(windowClass));
    WindowHandle window = createWindow("gl_window_images_test", "vantar", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0,
                                       0, WindowWidth, WindowHeight, nullptr, false);
    ASSERT_NE(window, NoWindow);
    showWindow(window, 1);
    updateWindow(window);
    WindowMessage message;
    while (peekMessage(&message, window)) dispatchMessage(&message);

    IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // 16-bit colour, as full screen asks for; two shapes of picture, so that
    // the bars move: 800 x 480 with bars above and below, then 600 x 600
    // with bars beside it where the picture was.
    D3DPRESENT_PARAMETERS wide{500, 300, D3DFMT_R5G6B5, 1, 0, D3DSWAPEFFECT_COPY, NoWindow, 0, 1, D3DFMT_D16, 0, 0, 0};
    D3DPRESENT_PARAMETERS square = wide;
    square.BackBufferWidth = square.BackBufferHeight = 400;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &wide, &device),
              D3D_OK);

    struct Shown {
        ImageData image;
        std::string memory;
    };
    // A picture of its own at every frame, so that an image shown out of
    // turn shows as another frame's.
    auto frame = [&](int number, float width, float height) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff203040, 1.0f, 0);
        const float shift = 20.0f * number;
        struct Vertex {
            float x, y, z, rhw;
            std::uint32_t colour;
            float u, v;
        } triangles[3] = {{10.0f + shift, 5.0f, 0.5f, 1, 0xffff0000, 0, 0},
                          {width - 10.0f, 40.0f + shift, 0.5f, 1, 0xff00ff00, 0, 0},
                          {60.0f, height - 5.0f, 0.5f, 1, 0xff0000ff, 0, 0}};
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetVertexShader(0x144);
        device->BeginScene();
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangles, sizeof(Vertex));
        device->EndScene();
        EXPECT_EQ(device->Present(nullptr, nullptr, NoWindow, nullptr), D3D_OK);
        Shown shown;
        EXPECT_TRUE(readWindow(device, &shown.image));
        shown.memory = shownWindowMemory(device);
        return shown;
    };
    constexpr int FramesEach = 3;
    auto run = [&](const char* referenceParts) {
        useFramePath(device, referenceParts);
        std::vector<Shown> frames;
        EXPECT_EQ(device->Reset(&wide), D3D_OK);
        for (int i = 0; i < FramesEach; ++i) frames.push_back(frame(static_cast<int>(frames.size()), 500, 300));
        EXPECT_EQ(device->Reset(&square), D3D_OK);
        for (int i = 0; i < FramesEach; ++i) frames.push_back(frame(static_cast<int>(frames.size()), 400, 400));
        return frames;
    };
    const std::vector<Shown> bySdl = run("surface");
    const std::vector<Shown> byOwnPair = run("");
    ASSERT_EQ(bySdl.size(), byOwnPair.size());
    for (std::size_t i = 0; i < bySdl.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(bySdl[i].memory, "sdl");
        EXPECT_EQ(byOwnPair[i].memory, "own");
        const ImageData& a = bySdl[i].image;
        const ImageData& b = byOwnPair[i].image;
        ASSERT_EQ(a.width, static_cast<std::uint32_t>(WindowWidth));
        ASSERT_EQ(a.height, static_cast<std::uint32_t>(WindowHeight));
        ASSERT_EQ(b.width, a.width);
        ASSERT_EQ(b.height, a.height);
        int differing = 0, litBars = 0, darkPicture = 0;
        const bool square = i >= FramesEach;
        for (int y = 0; y < WindowHeight; ++y) {
            for (int x = 0; x < WindowWidth; ++x) {
                const std::uint32_t sdl = a.pixels[y * WindowWidth + x] & 0xFFFFFFu;
                const std::uint32_t own = b.pixels[y * WindowWidth + x] & 0xFFFFFFu;
                differing += sdl != own;
                const bool inBar = square ? x < 100 || x >= 700 : y < 60 || y >= 540;
                if (inBar) litBars += own != 0;
                else darkPicture += own == 0;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(litBars, 0);
        EXPECT_EQ(darkPicture, 0);  // the clear colour or the triangle everywhere
    }
    // Frames differ from each other, so a stale image cannot pass for the
    // frame after it.
    for (std::size_t i = 1; i < byOwnPair.size(); ++i)
        EXPECT_NE(byOwnPair[i].image.pixels, byOwnPair[i - 1].image.pixels) << "frame " << i + 1;
    EXPECT_EQ(device->Release(), 0u);
    direct3d->Release();
}
