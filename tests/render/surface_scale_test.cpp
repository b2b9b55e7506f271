/*
 * Checks the surface scaler against a slow reference computed in doubles, and its 16-bit entry
 * points against the 32-bit ones. Random pictures are scaled whole, in bands and with one vector
 * path switched off; these outputs must match bit for bit, so comparing one of them with the
 * reference covers them all. Widening from 16 bits is tested for every value, and the scaling test
 * after it rests on that. A scale is prepared before it is used and stopped after its last
 * picture.
 */
#include "render/gl/surface_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/lcg.h"

namespace {

// Linear filtering as a GPU sampler does it, in doubles: the target pixel's
// centre mapped into the source, the four texels around it, edges clamped.
double filtered(const std::vector<std::uint32_t>& source, int sourceWidth, int sourceHeight, int targetWidth,
                int targetHeight, int x, int y, int channel)
{
    // Pixel centres lie at half steps, so a half is added before the ratio and taken off after it.
    // From 800 to 1440 wide, pixel 0 gives 0.5 * 800 / 1440 - 0.5 = -0.22, which the clamp below
    // brings to texel 0.
    double u = (x + 0.5) * sourceWidth / targetWidth - 0.5;
    double v = (y + 0.5) * sourceHeight / targetHeight - 0.5;
    u = std::clamp(u, 0.0, sourceWidth - 1.0);
    v = std::clamp(v, 0.0, sourceHeight - 1.0);
    int left = static_cast<int>(u), top = static_cast<int>(v);
    // At the far edge u is sourceWidth - 1 and left is already the last texel; without the min,
    // right would read the next row or past the end.
    int right = std::min(left + 1, sourceWidth - 1), bottom = std::min(top + 1, sourceHeight - 1);
    double across = u - left, down = v - top;
    auto texel = [&](int tx, int ty) {
        return static_cast<double>((source[static_cast<std::size_t>(ty) * sourceWidth + tx] >> (8 * channel)) & 0xff);
    };
    return (texel(left, top) * (1 - across) + texel(right, top) * across) * (1 - down) +
           (texel(left, bottom) * (1 - across) + texel(right, bottom) * across) * down;
}

TEST(SurfaceScale, EveryPixelIsWithinOneLevelOfExactLinearFiltering)
{
    struct Case {
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
    };
    // Full screens of the game's picture, a window of its own size, a
    // smaller screen, and odd sizes that leave a column for the scalar tail.
    const Case cases[] = {{800, 600, 1440, 1080}, {800, 600, 1920, 1440}, {800, 600, 1024, 768}, {800, 600, 800, 600},
                          {800, 600, 640, 480},   {7, 5, 23, 17},         {2, 2, 3, 9}};
    Lcg random{7};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                                        << c.targetHeight);
        std::vector<std::uint32_t> source(static_cast<std::size_t>(c.sourceWidth) * c.sourceHeight);
        // The shifted draw mixes low bits of the generator into the upper two channels as well.
        for (std::uint32_t& pixel : source) pixel = random.next() ^ (random.next() << 16);
        // A target wider than the picture, with a border that must stay.
        const int pitch = c.targetWidth + 3;
        const std::uint32_t border = 0x5a5a5a5au;
        std::vector<std::uint32_t> target(static_cast<std::size_t>(pitch) * c.targetHeight, border);
        SurfaceScale scale;
        ASSERT_TRUE(prepareSurfaceScale(&scale, c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight));
        // On two worker threads (where there are two processors), and again
        // on one in two bands: the same pixels.
        scaleToSurface(&scale, source.data(), target.data(), pitch);
        std::vector<std::uint32_t> banded(target.size(), border);
        const int middle = c.targetHeight / 3;
        scaleToSurfaceRows(&scale, 1, source.data(), banded.data(), pitch, 0, middle);
        scaleToSurfaceRows(&scale, 1, source.data(), banded.data(), pitch, middle, c.targetHeight);
        // And with 128-bit vectors only, where the processor has wider ones.
        std::vector<std::uint32_t> narrower(target.size(), border);
        scale.avx2 = false;
        scaleToSurfaceRows(&scale, 0, source.data(), narrower.data(), pitch, 0, c.targetHeight);
        // ASSERT_EQ leaves the test at once on failure, so the scale is stopped before the
        // comparisons.
        stopSurfaceScale(&scale);
        // The whole buffers are compared, border columns too, so the border check on target below
        // holds for the other two.
        ASSERT_EQ(banded, target);
        ASSERT_EQ(narrower, target);
        int worst = 0;
        for (int y = 0; y < c.targetHeight; ++y) {
            for (int x = 0; x < c.targetWidth; ++x) {
                const std::uint32_t pixel = target[static_cast<std::size_t>(y) * pitch + x];
                for (int channel = 0; channel < 4; ++channel) {
                    const double exact =
                        filtered(source, c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight, x, y, channel);
                    // The difference is rounded to a whole level: 1.4 counts as 1 and passes, 1.5
                    // counts as 2 and fails.
                    const int error =
                        static_cast<int>(std::lround(std::fabs(((pixel >> (8 * channel)) & 0xff) - exact)));
                    worst = std::max(worst, error);
                }
            }
            for (int x = c.targetWidth; x < pitch; ++x)
                ASSERT_EQ(target[static_cast<std::size_t>(y) * pitch + x], border) << "row " << y;
        }
        EXPECT_LE(worst, 1);
        // One texel a pixel is the picture itself.
        if (c.sourceWidth == c.targetWidth && c.sourceHeight == c.targetHeight) {
            // At equal sizes u is exactly x and across is 0, so no rounding is allowed for. Rows
            // are compared one at a time because those of target are three pixels longer.
            for (int y = 0; y < c.targetHeight; ++y)
                ASSERT_TRUE(std::equal(source.begin() + static_cast<std::ptrdiff_t>(y) * c.sourceWidth,
                                       source.begin() + static_cast<std::ptrdiff_t>(y + 1) * c.sourceWidth,
                                       target.begin() + static_cast<std::ptrdiff_t>(y) * pitch))
                    << "row " << y;
        }
    }
}

TEST(SurfaceScale, WidensEvery16BitValueByRepeatingEachChannelsHighBits)
{
    // Every value, and three more so that the last pixels take the scalar tail.
    std::vector<std::uint16_t> narrow(65536 + 3);
    // 40503 is odd, so multiplying by it modulo 65536 reaches each 16-bit value once in the first
    // 65536 entries, in scattered order: 0, 40503, 15470. The last three entries repeat those
    // values.
    for (std::size_t i = 0; i < narrow.size(); ++i) narrow[i] = static_cast<std::uint16_t>(i * 40503u);
    std::vector<std::uint32_t> wide(narrow.size());
    widenRgb565(narrow.data(), wide.data(), narrow.size());
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const unsigned red = narrow[i] >> 11, green = (narrow[i] >> 5) & 63, blue = narrow[i] & 31;
        // The high bits refill the low ones so that full stays full: red 31 gives 248 | 7 = 255,
        // and red 16 gives 128 | 4 = 132.
        const std::uint32_t expected =
            0xff000000u | (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
        ASSERT_EQ(wide[i], expected) << "pixel " << i << ", value " << narrow[i];
    }
}

TEST(SurfaceScale, A16BitPictureScalesAsItsWidenedPicture)
{
    struct Case {
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
    };
    const Case cases[] = {{800, 600, 1440, 1080}, {800, 600, 1920, 1440}, {7, 5, 23, 17}};
    Lcg random{11};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                                        << c.targetHeight);
        std::vector<std::uint16_t> narrow(static_cast<std::size_t>(c.sourceWidth) * c.sourceHeight);
        for (std::uint16_t& pixel : narrow) pixel = static_cast<std::uint16_t>(random.next());
        std::vector<std::uint32_t> wide(narrow.size());
        widenRgb565(narrow.data(), wide.data(), wide.size());
        const int pitch = c.targetWidth + 1;
        const std::size_t size = static_cast<std::size_t>(pitch) * c.targetHeight;
        // All three start at 0, so the spare column at the end of each row also has to come out
        // the same.
        std::vector<std::uint32_t> fromWide(size, 0), fromNarrow(size, 0), banded(size, 0);
        SurfaceScale scale;
        ASSERT_TRUE(prepareSurfaceScale(&scale, c.sourceWidth, c.sourceHeight, c.targetWidth, c.targetHeight));
        scaleToSurface(&scale, wide.data(), fromWide.data(), pitch);
        scaleRgb565ToSurface(&scale, narrow.data(), fromNarrow.data(), pitch);
        const int middle = c.targetHeight / 3;
        // The two bands pass different second arguments, 1 and then 0, and the pixels must not
        // depend on them.
        scaleRgb565ToSurfaceRows(&scale, 1, narrow.data(), banded.data(), pitch, 0, middle);
        scaleRgb565ToSurfaceRows(&scale, 0, narrow.data(), banded.data(), pitch, middle, c.targetHeight);
        stopSurfaceScale(&scale);
        EXPECT_EQ(fromNarrow, fromWide);
        EXPECT_EQ(banded, fromWide);
    }
}

TEST(SurfaceScale, RefusesPicturesTooSmallToFilter)
{
    // One object goes through three refusals and is then accepted, so a refused call must leave it
    // fit to prepare again. A source side of 1 is refused and 2 is enough; the target may shrink
    // to 1x1 but not to a width of 0.
    SurfaceScale scale;
    EXPECT_FALSE(prepareSurfaceScale(&scale, 1, 600, 1920, 1080));
    EXPECT_FALSE(prepareSurfaceScale(&scale, 800, 1, 1920, 1080));
    EXPECT_FALSE(prepareSurfaceScale(&scale, 800, 600, 0, 1080));
    EXPECT_TRUE(prepareSurfaceScale(&scale, 2, 2, 1, 1));
}

}  // namespace
