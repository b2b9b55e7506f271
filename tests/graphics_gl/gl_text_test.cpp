// Fonts: the face, the atlas at the game's two cell heights, the layout,
// and text pixels inside their rectangle and nowhere else.
#include <gtest/gtest.h>

#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "render/gl/gl_font.h"
#include "render/gl/pixel_scale.h"
#include "tests/graphics_gl/gl_fixture.h"

namespace {

LOGFONT gameFont(int height, const char* face)
{
    LOGFONT description{};
    description.lfHeight = height;
    description.lfWeight = 500;
    description.lfCharSet = 128;
    description.lfOutPrecision = 7;
    description.lfQuality = 1;
    description.lfPitchAndFamily = 1;
    std::strncpy(description.lfFaceName, face, sizeof description.lfFaceName - 1);
    return description;
}

// "MS Gothic" in Japanese, code page 932, as the game names it.
const char gothicInShiftJis[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

TEST(GlFontFace, EveryDescriptionFindsAFixedPitchFace)
{
    ASSERT_EQ(TTF_Init(), 0);
    for (const char* face : {gothicInShiftJis, "NoSuchFaceAnywhere", ""}) {
        std::string file;
        ASSERT_TRUE(findFixedPitchFace(gameFont(20, face), &file)) << face;
        TTF_Font* font = TTF_OpenFont(file.c_str(), 17);
        ASSERT_NE(font, nullptr) << file;
        EXPECT_NE(TTF_FontFaceIsFixedWidth(font), 0) << file;
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

TEST(GlFontAtlas, GlyphsFillTheGameCellHeightsAtOnePitch)
{
    std::string file;
    ASSERT_TRUE(findFixedPitchFace(gameFont(20, gothicInShiftJis), &file));
    for (int cell : {20, 60}) {
        FontAtlas atlas;
        ASSERT_TRUE(buildFontAtlas(file.c_str(), cell, false, false, &atlas)) << cell;
        EXPECT_EQ(atlas.cellHeight, cell);
        // Ink from the top of '|' to the bottom of 'g' spans most of the cell
        // (a face opened a few points too small would not), and no glyph is
        // taller than the cell.
        int inkTop = cell, inkBottom = 0;
        for (const GlyphCell& glyph : atlas.glyphs) {
            EXPECT_LE(glyph.height, cell);
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    if (atlas.coverage[static_cast<std::size_t>(glyph.atlasY + y) * atlas.width + glyph.atlasX + x] >
                        128) {
                        inkTop = std::min(inkTop, y);
                        inkBottom = std::max(inkBottom, y + 1);
                    }
        }
        EXPECT_GE(inkBottom - inkTop, cell * 8 / 10) << cell;
        EXPECT_EQ(atlas.glyphs[0].width, 0);  // the space leaves no ink
        const int pitch = atlas.glyphs['W' - FirstGlyph].advance;
        EXPECT_GT(pitch, cell / 3);
        for (const GlyphCell& glyph : atlas.glyphs) EXPECT_EQ(glyph.advance, pitch);
    }
}

TEST(GlFontAtlas, MissingOrGarbageFaceFileGivesNoAtlas)
{
    char path[] = "/tmp/vantar-garbage-font-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char garbage[] = "\0\1\0\0 definitely not a font file, just bytes";
    ASSERT_EQ(write(fd, garbage, sizeof garbage), static_cast<ssize_t>(sizeof garbage));
    close(fd);
    for (const char* file : {static_cast<const char*>(path), "/nonexistent/face.ttf"}) {
        FontAtlas atlas;
        EXPECT_FALSE(buildFontAtlas(file, 20, false, false, &atlas)) << file;
        EXPECT_EQ(atlas.width, 0);
        EXPECT_TRUE(atlas.coverage.empty());
    }
    unlink(path);
}

// A made-up atlas: every glyph 6 wide, 10 high, 8 apart; the space has no ink.
FontAtlas blockAtlas()
{
    FontAtlas atlas;
    atlas.cellHeight = 10;
    atlas.width = 16 * 7;
    atlas.height = 6 * 11;
    atlas.coverage.assign(static_cast<std::size_t>(atlas.width) * atlas.height, 255);
    for (int i = 0; i < GlyphCount; ++i)
        atlas.glyphs[i] = {(i % 16) * 7, (i / 16) * 11, i == 0 ? 0 : 6, i == 0 ? 0 : 10, 8};
    return atlas;
}

// A count of -1 takes the text up to its terminator. quads counts only glyphs that can show, while
// lines also counts a line wholly below the rectangle. firstLeft and firstTop are the position of
// the first vertex written.
struct LayoutCase {
    const char* text;
    int count;
    RECT rect;
    std::uint32_t format;
    int quads, lines;
    float firstLeft, firstTop;
};

TEST(GlTextLayout, AlignsEachLineAtTheTopAndSkipsWhatCannotShow)
{
    const LayoutCase cases[] = {
        {"ABC", -1, {10, 20, 800, 600}, DT_LEFT, 3, 1, 10, 20},
        {"ABC", 2, {10, 20, 800, 600}, DT_LEFT, 2, 1, 10, 20},
        {"ABC", -1, {0, 20, 100, 600}, DT_RIGHT, 3, 1, 76, 20},
        {"ABC", -1, {0, 20, 100, 600}, DT_CENTER, 3, 1, 38, 20},
        {"A B", -1, {0, 0, 800, 600}, DT_LEFT, 2, 1, 0, 0},        // no quad for the space
        {"AB\nCDE", -1, {0, 0, 100, 600}, DT_RIGHT, 5, 2, 84, 0},  // each line aligned alone
        {"AB\nC", -1, {0, 0, 800, 15}, DT_LEFT, 3, 2, 0, 0},       // second line cut, still drawn in part
        {"AB\nC", -1, {0, 0, 800, 10}, DT_LEFT, 2, 2, 0, 0},       // second line wholly below
        {"ABCDEFGH", -1, {0, 0, 20, 600}, DT_LEFT, 3, 1, 0, 0},    // the rest lies right of the rectangle
        {"\x01\xff"
         "A",
         -1,
         {0, 0, 800, 600},
         DT_LEFT,
         1,
         1,
         16,
         0},  // unknown bytes advance like spaces
        {"", -1, {0, 0, 800, 600}, DT_LEFT, 0, 0, 0, 0},
    };
    FontAtlas atlas = blockAtlas();
    TextVertex vertices[96];
    for (const LayoutCase& c : cases) {
        int lines = -1;
        int written = layoutText(atlas, c.text, c.count, c.rect, c.format, 0xff123456, vertices, 96, &lines);
        EXPECT_EQ(written, 6 * c.quads) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
        if (written > 0) {
            EXPECT_EQ(vertices[0].x, c.firstLeft) << c.text;
            EXPECT_EQ(vertices[0].y, c.firstTop) << c.text;
            EXPECT_EQ(vertices[0].colour, 0xff123456u);
        }
    }
    // Never beyond the capacity given.
    int lines = 0;
    EXPECT_EQ(layoutText(atlas, "ABCDEFGH", -1, RECT{0, 0, 800, 600}, DT_LEFT, 0, vertices, 20, &lines), 18);
}

struct Ink {
    // The bounds start inside out, so the first lit pixel sets all four, and a maxX still at -1
    // means that nothing was drawn.
    int minX = 800, maxX = -1, minY = 600, maxY = -1;
    std::uint32_t brightest = 0;  // the largest channel value seen
    bool redOrBlue = false;
};

Ink inkOf(const ImageData& image)
{
    Ink ink;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * 800 + x] & 0xFFFFFFu;
            if (p == 0) continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
            ink.brightest = std::max({ink.brightest, p >> 16, (p >> 8) & 0xFF, p & 0xFF});
            ink.redOrBlue = ink.redOrBlue || (p & 0xFF00FFu) != 0;
        }
    return ink;
}

struct TextCase {
    int height;
    const char* text;
    RECT rect;
    std::uint32_t format;
    D3DCOLOR colour;
};

class GlTextTest : public GlDeviceTest {
protected:
    ID3DXFont* fonts[2] = {nullptr, nullptr};
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_EQ(device->createFont(gameFont(20, gothicInShiftJis), &fonts[0]), D3D_OK);
        ASSERT_EQ(device->createFont(gameFont(60, gothicInShiftJis), &fonts[1]), D3D_OK);
    }
    void TearDown() override
    {
        for (ID3DXFont* font : fonts)
            if (font != nullptr) font->Release();
    }
};

TEST_F(GlTextTest, TextPixelsLieInsideTheRectangleAtItsAlignment)
{
    const TextCase cases[] = {
        {20, "VANTAR", {10, 70, 800, 600}, DT_LEFT | DT_TOP, 0xff00ff00},
        {20, "Press left button when ready", {0, 50, 790, 600}, DT_RIGHT, 0xffffffff},
        {60, "START", {0, 260, 800, 600}, DT_CENTER, 0xffffffff},
        {20, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {100, 200, 300, 600}, DT_LEFT, 0xffffffff},
        {20, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", {100, 200, 300, 600}, DT_RIGHT, 0xffffffff},
        {60, "Game,set and match to", {0, 220, 800, 600}, DT_CENTER, 0xff00ff00},
        {60, "||||", {300, 100, 500, 130}, DT_LEFT, 0xffffffff},  // cut at the rectangle's bottom
    };
    for (const TextCase& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
        ID3DXFont* font = fonts[c.height == 20 ? 0 : 1];
        EXPECT_EQ(font->DrawTextA(c.text, -1, &c.rect, c.format, c.colour), c.height) << c.text;
        Ink ink = inkOf(picture());
        ASSERT_GE(ink.maxX, 0) << c.text << ": nothing drawn";
        int bottom = std::min<int>(c.rect.bottom, c.rect.top + c.height);
        EXPECT_GE(ink.minX, c.rect.left) << c.text;
        EXPECT_LT(ink.maxX, c.rect.right) << c.text;
        EXPECT_GE(ink.minY, c.rect.top) << c.text;
        EXPECT_LT(ink.maxY, bottom) << c.text;
        EXPECT_EQ(ink.brightest, 255u) << c.text;
        EXPECT_EQ(ink.redOrBlue, (c.colour & 0xFF00FFu) != 0) << c.text;
        // Where the alignment puts it: one cell width at most from the edge
        // (or the centre) it is aligned to.
        int cellWidth = c.height * 6 / 10;
        if (c.format & DT_CENTER) {
            EXPECT_NEAR((ink.minX + ink.maxX) / 2, (c.rect.left + c.rect.right) / 2, cellWidth / 2) << c.text;
        } else if (c.format & DT_RIGHT) {
            EXPECT_GE(ink.maxX, c.rect.right - cellWidth) << c.text;
        } else {
            EXPECT_LE(ink.minX, c.rect.left + cellWidth) << c.text;
        }
        if (c.rect.bottom == 130) {
            EXPECT_EQ(ink.maxY, 129) << "the bars run to the cut";
        }
    }
}

TEST_F(GlTextTest, TextBlendsByItsAlphaOverTheSceneWhateverTheDepth)
{
    // A near, opaque grey quad with depth 0 everywhere text will go.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    drawScreenRect(0, 0, 800, 600, 0xff404040);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    RECT rect{0, 0, 800, 600};
    fonts[1]->DrawTextA("||||", -1, &rect, DT_LEFT, 0x80ffffff);
    ImageData image = picture();
    std::uint32_t brightest = 0;
    for (std::uint32_t p : image.pixels) brightest = std::max(brightest, p & 0xFF);
    // 255 x 128/255 + 64 x 127/255
    EXPECT_NEAR(static_cast<int>(brightest), 160, 2);
    EXPECT_EQ(rgb(image, 799, 599), 0x404040u);
}

TEST_F(GlTextTest, EmptyTextOrNoRectangleDrawsNothing)
{
    RECT rect{0, 0, 800, 600};
    EXPECT_EQ(fonts[0]->DrawTextA("", -1, &rect, DT_LEFT, 0xffffffff), 0);
    EXPECT_EQ(fonts[0]->DrawTextA("ABC", 0, &rect, DT_LEFT, 0xffffffff), 0);
    EXPECT_EQ(fonts[0]->DrawTextA("ABC", -1, nullptr, DT_LEFT, 0xffffffff), 0);
    EXPECT_EQ(fonts[0]->DrawTextA(nullptr, -1, &rect, DT_LEFT, 0xffffffff), 0);
    RECT empty{300, 300, 300, 600};
    fonts[0]->DrawTextA("ABC", -1, &empty, DT_LEFT, 0xffffffff);
    EXPECT_EQ(inkOf(picture()).maxX, -1);
}

// On a desktop at 200% the frame is drawn at twice the game's pixels: its
// rectangles cover twice as many rows and columns to the pixel, and its text
// is the face rasterised at twice the cell height, each glyph's pixels the
// atlas's own coverage, not a 60-pixel text's filtered up.
class GlScaledFrameTest : public GlTextTest {
protected:
    void TearDown() override
    {
        drawAtPixelScale(device, 0.0f);
        GlTextTest::TearDown();
    }
    ImageData frame() const
    {
        ImageData image;
        EXPECT_TRUE(readBackBuffer(device, &image));
        return image;
    }
};

TEST_F(GlScaledFrameTest, AtScaleTwoBandsClearsAndTextFillTheDoubledPixels)
{
    drawAtPixelScale(device, 2.0f);
    resetFrame();
    const RECT red{100, 100, 200, 150};
    device->Clear(1, &red, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    drawScreenRect(0, 260, 800, 320, 0xff0000ff);  // an opaque band, as the overlay's
    const RECT banner{0, 260, 800, 600};
    EXPECT_EQ(fonts[1]->DrawTextA("START", -1, &banner, DT_CENTER, 0xffffffff), 60) << "the game's pixels";
    ImageData image = frame();
    ASSERT_EQ(image.width, 1600u);
    ASSERT_EQ(image.height, 1200u);
    for (auto [x, y, expected] : {std::tuple{200, 200, 0xff0000u},
                                  {399, 299, 0xff0000u},
                                  {199, 200, 0u},
                                  {400, 299, 0u},
                                  {200, 300, 0u},
                                  {0, 520, 0x0000ffu},
                                  {1599, 639, 0x0000ffu},
                                  {0, 519, 0u},
                                  {0, 640, 0u}})
        EXPECT_EQ(rgb(image, x, y), expected) << x << "," << y;

    // The text as the atlas at cell height 120 lays it out in the doubled
    // rectangle: every pixel of every glyph's quad is white at the atlas's
    // coverage over the blue band (or the black below it).
    std::string file;
    FontAtlas atlas;
    ASSERT_TRUE(findFixedPitchFace(gameFont(60, gothicInShiftJis), &file));
    ASSERT_TRUE(buildFontAtlas(file.c_str(), 120, false, false, &atlas));
    std::vector<TextVertex> quads(static_cast<std::size_t>(textVertexCapacity(atlas, 1600, 1200)));
    int lines = 0;
    const int count = layoutText(atlas, "START", -1, scaledRect(banner, 2.0f, 2.0f), DT_CENTER, 0xffffffff,
                                 quads.data(), static_cast<int>(quads.size()), &lines);
    ASSERT_EQ(count, 5 * 6);
    int pixels = 0, matching = 0, partial = 0;
    for (int quad = 0; quad < count; quad += 6) {
        const TextVertex& corner = quads[static_cast<std::size_t>(quad)];  // the top left
        const int left = static_cast<int>(corner.x), top = static_cast<int>(corner.y);
        const int atlasX = static_cast<int>(corner.u * atlas.width + 0.5f);
        const int atlasY = static_cast<int>(corner.v * atlas.height + 0.5f);
        const int width = static_cast<int>(quads[static_cast<std::size_t>(quad) + 1].x) - left;
        const int height = static_cast<int>(quads[static_cast<std::size_t>(quad) + 4].y) - top;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int c = atlas.coverage[static_cast<std::size_t>(atlasY + y) * atlas.width + atlasX + x];
                const std::uint32_t p = rgb(image, left + x, top + y);
                const int under = top + y < 640 ? 255 : 0;  // the band's blue
                ++pixels;
                partial += c > 0 && c < 255;
                matching += std::abs(static_cast<int>(p >> 16) - c) <= 1 &&
                            std::abs(static_cast<int>(p & 0xFF) - (c + under * (255 - c) / 255)) <= 1;
            }
    }
    EXPECT_GT(partial, 0);
    EXPECT_EQ(matching, pixels) << "of the glyphs' pixels at twice the size";

    // A font prepared ahead (at the start-up prompt, before the window's
    // scale is known) is the face at the game's own cell height: a font made
    // at scale 2 takes its face and is drawn at twice the height all the same.
    prepareFont(gameFont(20, gothicInShiftJis));
    ID3DXFont* prepared = nullptr;
    ASSERT_EQ(device->createFont(gameFont(20, gothicInShiftJis), &prepared), D3D_OK);
    resetFrame();
    const RECT bars{0, 0, 800, 600};
    EXPECT_EQ(prepared->DrawTextA("||||", -1, &bars, DT_LEFT, 0xffffffff), 20);
    prepared->Release();
    image = frame();
    int inkTop = 1200, inkBottom = -1;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 200; ++x)
            if (rgb(image, x, y) != 0) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    EXPECT_GE(inkBottom - inkTop + 1, 32) << "the bars of a font at cell height 40";
    EXPECT_LT(inkBottom, 40);

    // Back at the window's scale, the frame is the game's 800 x 600 again.
    drawAtPixelScale(device, 0.0f);
    resetFrame();
    EXPECT_EQ(fonts[1]->DrawTextA("START", -1, &banner, DT_CENTER, 0xffffffff), 60);
    ImageData plain = frame();
    EXPECT_EQ(plain.width, 800u);
    EXPECT_GE(inkOf(plain).minY, 260);
    EXPECT_LT(inkOf(plain).maxY, 320);
}

}  // namespace
