// One OpenGL device per test process, on SDL's offscreen video driver
// (Mesa's software renderer; no display needed), and helpers to draw and
// read back pixels.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "render/gl/gl_readback.h"
#include "render/graphics_layer.h"
#include "render/loaders/image_data.h"
#include "render/loaders/mesh_data.h"

// Opens the 800 x 600 game window the device is made on, through the SDL
// window system; NoWindow when the video driver cannot be had.
WindowHandle openTestWindow();

struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

struct SceneVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(SceneVertex) == 24);

constexpr std::uint32_t ScreenFvf = 0x144;
constexpr std::uint32_t SceneFvf = 0x142;

class GlDeviceTest : public ::testing::Test {
protected:
    static IDirect3D8* direct3d;
    static IDirect3DDevice8* device;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The states the game sets at the start of every frame, lighting on,
    // the scene's material and light, identity transforms; cleared to black.
    void resetFrame();

    ImageData picture() const;
    // The pixel's 0xRRGGBB; a value no pixel has for a point off the picture.
    static std::uint32_t rgb(const ImageData& image, int x, int y)
    {
        if (x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= static_cast<int>(image.height))
            return 0xDEADBEEFu;
        return image.pixels[static_cast<std::size_t>(y) * image.width + x] & 0xFFFFFFu;
    }

    // A screen rectangle as the overlay draws its bands (a fan of four).
    void drawScreenRect(float left, float top, float right, float bottom, std::uint32_t colour, float u0 = 0,
                        float v0 = 0, float u1 = 1, float v1 = 1);
};

// Per-channel distance between two 0xRRGGBB colours.
inline int colourDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        if (d > worst) worst = d;
    }
    return worst;
}

// A flat square of half-size `half` in the plane y = `height`, normal up
// (faceUp) or down, wound clockwise as seen from the side it faces.
MeshData horizontalSquare(float half, float height, bool faceUp);
// A square of half-size 0.5 in the plane z = 0 facing -z (towards a camera
// looking along +z), wound clockwise as seen from there; split into two
// subsets, the left half and the right half.
MeshData facingSquare();
