// The BMP decoder on small files made here, and the mip chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/loaders/image_data.h"
#include "tests/loaders/bmp_builder.h"

namespace {

// Builds small BMP images in memory with makeBmp, runs them through decodeBmp and compares the
// result with hand-written pixels. Expected pixels are 0xAARRGGBB values listed from the top row,
// whichever way the file stores its rows. The refusal tests start from a BmpFixture too, then
// shorten the bytes or overwrite header fields, and expect an image without pixels. The mip tests
// need no file: they hand makeMipChain an ImageData directly and check sizes, averages and
// rounding.
struct DecodeCase {
    const char* name;
    BmpFixture file;
    std::uint32_t width, height;
    std::vector<std::uint32_t> pixels;  // from the top row
};

// 3 x 2 pictures whose rows are told apart: row bytes B, G, R; the top row
// is red, green, blue, the bottom row white, black, grey.
std::vector<std::uint8_t> rows24BottomUp()
{
    return {0xff, 0xff, 0xff, 0, 0,    0, 0x80, 0x80, 0x80, 0xaa, 0xbb, 0xcc,   // bottom row, three bytes padding
            0,    0,    0xff, 0, 0xff, 0, 0xff, 0,    0,    0xaa, 0xbb, 0xcc};  // top row
}
// Three of the layouts share this list, so a wrong row order or channel order shows up as a plain
// mismatch. Alpha is 0xff throughout because none of those layouts carries an alpha channel.
const std::vector<std::uint32_t> expected3x2 = {0xffff0000u, 0xff00ff00u, 0xff0000ffu,
                                                0xffffffffu, 0xff000000u, 0xff808080u};

// A row is padded to a multiple of four bytes: three 24-bit pixels take 9 bytes and are stored as
// 12. The padding and the unused fourth bytes are non-zero, so a decoder that read them as colour
// or alpha would fail the comparison.
TEST(DecodeBmp, DecodesEachLayout)
{
    std::vector<std::uint8_t> topDown = rows24BottomUp();
    // Each stored row is 12 bytes, so rotating by 12 swaps the two rows. With height -2 the file
    // then describes the same picture as the bottom-up one.
    std::rotate(topDown.begin(), topDown.begin() + 12, topDown.end());
    std::vector<std::uint8_t> rows32 = {0xff, 0xff, 0xff, 0x11, 0, 0,    0, 0x22, 0x80, 0x80, 0x80, 0x33,
                                        0,    0,    0xff, 0x44, 0, 0xff, 0, 0x55, 0xff, 0,    0,    0x66};
    // Bit fields R5 G6 B5 packed in the low half of each 32-bit pixel, alpha in the top byte.
    std::vector<std::uint8_t> bitfields = {0x1f, 0x00, 0, 0x80,          // blue, alpha 0x80
                                           0xe0, 0x07, 0, 0xff,          // green, alpha 0xff
                                           0x00, 0xf8, 0, 0x00,          // red, alpha 0
                                           0x10, 0x84, 0, 0x40};         // r 16/31, g 32/63, b 16/31
    // Palette entries are stored blue, green, red, unused, so index 0 is red and index 1 is blue.
    std::vector<std::uint8_t> palette = {0, 0, 0xff, 0, 0xff, 0, 0, 0};  // red, blue
    // Narrow channels are scaled to eight bits: the stored pixel 0x8410 has red 16 of 31, which
    // becomes 0x84, and green 32 of 63, which becomes 0x82. The same bit-field pixels come out
    // opaque when only three masks are given. One-bit rows are read from the highest bit down, so
    // 0b10110000 starts blue, red, blue, blue, and the last two of the ten pixels come from the
    // second byte.
    const DecodeCase cases[] = {
        {"24-bit bottom-up, padded rows", {3, 2, 24, 0, {}, {}, 0, rows24BottomUp()}, 3, 2, expected3x2},
        {"24-bit top-down", {3, -2, 24, 0, {}, {}, 0, topDown}, 3, 2, expected3x2},
        {"32-bit, fourth byte unused", {3, 2, 32, 0, {}, {}, 0, rows32}, 3, 2, expected3x2},
        {"32-bit bit fields with alpha",
         {2, 2, 32, 6, {0xf800, 0x07e0, 0x001f, 0xff000000u}, {}, 0, bitfields},
         2,
         2,
         {0x00ff0000u, 0x40848284u, 0x800000ffu, 0xff00ff00u}},
        {"32-bit bit fields, no alpha mask after a short header",
         {2, 2, 32, 3, {0xf800, 0x07e0, 0x001f}, {}, 0, bitfields},
         2,
         2,
         {0xffff0000u, 0xff848284u, 0xff0000ffu, 0xff00ff00u}},
        {"8-bit palette of two",
         {5, 1, 8, 0, {}, palette, 2, {0, 1, 1, 0, 1, 0, 0, 0}},
         5,
         1,
         {0xffff0000u, 0xff0000ffu, 0xff0000ffu, 0xffff0000u, 0xff0000ffu}},
        {"1-bit rows",
         {10, 1, 1, 0, {}, palette, 2, {0b10110000, 0b01000000, 0, 0}},
         10,
         1,
         {0xff0000ffu, 0xffff0000u, 0xff0000ffu, 0xff0000ffu, 0xffff0000u, 0xffff0000u, 0xffff0000u, 0xffff0000u,
          0xffff0000u, 0xff0000ffu}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = makeBmp(c.file);
        ImageData image;
        ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), &image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels, c.pixels);
    }
}

TEST(DecodeBmp, LastRowNeedNotBePadded)
{
    std::vector<std::uint8_t> bytes = makeBmp({3, 2, 24, 0, {}, {}, 0, rows24BottomUp()});
    // The top row is stored last, so this cuts its three padding bytes and no pixel. The size
    // fields in the header still give the full 78 bytes, and the decoder has to accept the 75 that
    // are there.
    bytes.resize(bytes.size() - 3);
    ImageData image;
    ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), &image));
    EXPECT_EQ(image.pixels, expected3x2);
}

TEST(DecodeBmp, RefusesTruncatedFilesAtEveryLength)
{
    std::vector<std::uint8_t> bytes = makeBmp({3, 2, 24, 0, {}, {}, 0, rows24BottomUp()});
    // 54 header bytes plus 24 pixel bytes make 78, less 3 is 75, so the loop tries lengths 0 to
    // 74. Length 75 is the one LastRowNeedNotBePadded accepts.
    const std::size_t complete = bytes.size() - 3;  // the last row's padding may go
    for (std::size_t length = 0; length < complete; ++length) {
        ImageData image;
        EXPECT_FALSE(decodeBmp(bytes.data(), length, &image)) << length;
        EXPECT_EQ(image.width, 0u);
        EXPECT_TRUE(image.pixels.empty());
    }
}

// Each case breaks one rule, either through the fixture's fields or by a patch on the finished
// bytes for values makeBmp does not let a fixture choose. The patches write at fixed little-endian
// offsets: 10 for the pixel offset, 14 for the header size, 26 for the plane count.
TEST(DecodeBmp, RefusesHostileHeaders)
{
    struct Case {
        const char* name;
        BmpFixture file;
        void (*patch)(std::vector<std::uint8_t>&);
    };
    // A lambda without captures converts to the plain function pointer in Case, so cases with
    // nothing to patch can still be called like the others.
    auto none = [](std::vector<std::uint8_t>&) {};
    // Sixteen bytes are more than a 2 x 1 picture needs at any depth used here, so those cases
    // cannot be refused merely for lack of pixels.
    std::vector<std::uint8_t> row(16, 0);
    const Case cases[] = {
        {"huge width", {1 << 30, 1, 24, 0, {}, {}, 0, row}, none},
        {"huge height", {1, 0x7fffffff, 24, 0, {}, {}, 0, row}, none},
        {"most negative height", {1, INT32_MIN, 24, 0, {}, {}, 0, row}, none},
        {"8192 x 8192 is over the pixel limit", {8192, 8192, 24, 0, {}, {}, 0, row}, none},
        {"zero width", {0, 1, 24, 0, {}, {}, 0, row}, none},
        {"zero height", {1, 0, 24, 0, {}, {}, 0, row}, none},
        {"negative width", {-4, 1, 24, 0, {}, {}, 0, row}, none},
        {"16 bits a pixel", {2, 1, 16, 0, {}, {}, 0, row}, none},
        {"run-length compressed", {2, 1, 8, 1, {}, std::vector<std::uint8_t>(8, 0), 2, row}, none},
        {"bit fields on 24 bits", {2, 1, 24, 3, {0xff0000, 0xff00, 0xff}, {}, 0, row}, none},
        {"palette larger than the depth allows", {2, 1, 1, 0, {}, std::vector<std::uint8_t>(12, 0), 3, row}, none},
        {"palette past the end", {2, 1, 8, 0, {}, {}, 200, row}, none},
        {"wrong magic", {2, 1, 24, 0, {}, {}, 0, row}, [](std::vector<std::uint8_t>& b) { b[1] = 'A'; }},
        {"pixel offset past the end",
         {2, 1, 24, 0, {}, {}, 0, row},
         [](std::vector<std::uint8_t>& b) { b[10] = 0xff, b[11] = 0xff, b[12] = 0xff, b[13] = 0x7f; }},
        {"pixel offset inside the header",
         {2, 1, 24, 0, {}, {}, 0, row},
         [](std::vector<std::uint8_t>& b) { b[10] = 2; }},
        {"header size past the end",
         {2, 1, 24, 0, {}, {}, 0, row},
         [](std::vector<std::uint8_t>& b) { b[14] = 0xff, b[15] = 0xff, b[16] = 0xff, b[17] = 0xff; }},
        {"unknown header size", {2, 1, 24, 0, {}, {}, 0, row}, [](std::vector<std::uint8_t>& b) { b[14] = 20; }},
        {"two planes", {2, 1, 24, 0, {}, {}, 0, row}, [](std::vector<std::uint8_t>& b) { b[26] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = makeBmp(c.file);
        c.patch(bytes);
        ImageData image;
        EXPECT_FALSE(decodeBmp(bytes.data(), bytes.size(), &image));
        EXPECT_TRUE(image.pixels.empty());
    }
    ImageData image;
    // The length is non-zero, so only a check of the pointer itself can refuse this call.
    EXPECT_FALSE(decodeBmp(nullptr, 100, &image));
}

// On POSIX systems a folder can often be opened for reading and fails only when it is read, so it
// tests a different path from the missing file.
TEST(LoadBmpFile, FailsOnMissingFileAndFolder)
{
    ImageData image;
    EXPECT_FALSE(loadBmpFile("no/such/file.bmp", &image));
    EXPECT_FALSE(loadBmpFile(".", &image));
    EXPECT_FALSE(loadBmpFile(nullptr, &image));
}

// The parentheses pick the vector's count-and-value constructor; braces would make a list of two
// pixels. Widening the width first keeps the product out of 32-bit arithmetic.
ImageData filled(std::uint32_t width, std::uint32_t height)
{
    ImageData image{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, 0xff204060u)};
    return image;
}

// The chain leaves out the full-size image, which is why a 1 x 1 picture yields no levels. Each
// side is halved rounding down but never below 1: 5 x 3 gives 2 x 1, then 1 x 1.
TEST(MakeMipChain, HalvesEachSideDownToOne)
{
    struct Case {
        std::uint32_t width, height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> levels;
    };
    const Case cases[] = {
        {256, 512, {{128, 256}, {64, 128}, {32, 64}, {16, 32}, {8, 16}, {4, 8}, {2, 4}, {1, 2}, {1, 1}}},
        {4, 1, {{2, 1}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<ImageData> chain = makeMipChain(filled(c.width, c.height));
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // levels by position in the chain.
        ASSERT_EQ(chain.size(), c.levels.size());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].width, c.levels[i].first);
            EXPECT_EQ(chain[i].height, c.levels[i].second);
            ASSERT_EQ(chain[i].pixels.size(), std::size_t(chain[i].width) * chain[i].height);
            for (std::uint32_t p : chain[i].pixels) ASSERT_EQ(p, 0xff204060u);  // a flat colour stays flat
        }
    }
    EXPECT_TRUE(makeMipChain(ImageData{}).empty());
    EXPECT_TRUE(makeMipChain(ImageData{4, 4, {1, 2, 3}}).empty());  // pixels do not fill the size
}

TEST(MakeMipChain, AveragesEachBlockPerChannel)
{
    // The 2 x 2 block of the top-left corner makes the first pixel of level 1,
    // channel by channel, rounded to nearest; the right half shows that the
    // blocks do not bleed into each other.
    ImageData image{4,
                    2,
                    {0xff000000u, 0x00ff0001u, 0x10101010u, 0x10101010u,  //
                     0x00000002u, 0xff00ff01u, 0x10101010u, 0x10101010u}};
    std::vector<ImageData> chain = makeMipChain(image);
    ASSERT_EQ(chain.size(), 2u);
    // In the left block alpha sums to 510, and 510 / 4 = 127.5 rounds up to 0x80. Red and green
    // each sum to 255 and give 0x40, while blue is (0 + 1 + 2 + 1) / 4 = 1.
    EXPECT_EQ(chain[0].pixels, (std::vector<std::uint32_t>{0x80404001u, 0x10101010u}));
    // (0x80404001 + 0x10101010) per channel, +1, / 2.
    EXPECT_EQ(chain[1].pixels, (std::vector<std::uint32_t>{0x48282809u}));
}

}  // namespace
