// The BMP decoder and the mip chain.
#include "render/loaders/image_data.h"

#include <cstring>

#include "render/loaders/file_bytes.h"

namespace {

// The largest image we accept: far above any texture of the game, small
// enough that a hostile header cannot make us allocate gigabytes.
constexpr std::uint32_t maxImageSide = 8192;
// The product is tested as well as each side: 4096 x 4096 is 16777216 pixels and just passes,
// while 8192 x 8192 passes the side limit and is refused here.
constexpr std::uint64_t maxImagePixels = 16u * 1024u * 1024u;
// The largest accepted image takes 64 MiB at four bytes a pixel, so this cap leaves ample room for
// headers and padding.
constexpr std::size_t maxBmpFileBytes = 128u * 1024u * 1024u;

constexpr std::uint32_t compressionRgb = 0;
constexpr std::uint32_t compressionBitfields = 3;
constexpr std::uint32_t compressionAlphaBitfields = 6;

// Built byte by byte, low byte first, so the result depends neither on the host's byte order nor
// on the alignment of p. The caller must have checked that the bytes exist.
std::uint32_t read16(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
std::uint32_t read32(const std::uint8_t* p) { return read16(p) | read16(p + 2) << 16; }

// One channel of a bit-field pixel, scaled to eight bits; `fallback` when
// the mask is empty.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask, std::uint32_t fallback)
{
    if (mask == 0) return fallback;
    // The zero mask has been dealt with above, so this loop is sure to meet a set bit and stop.
    unsigned shift = 0;
    while (!(mask >> shift & 1u)) ++shift;
    std::uint32_t top = mask >> shift;
    unsigned bits = 0;
    while (bits < 32 && (top >> bits & 1u)) ++bits;
    // A shift by 32 is undefined for a 32-bit value, so a full-width mask needs its own case here
    // and again for the maximum.
    if (top != ((bits == 32) ? 0xffffffffu : ((1u << bits) - 1u))) return fallback;  // mask not contiguous
    std::uint64_t value = (pixel & mask) >> shift;
    std::uint64_t maximum = (bits == 32) ? 0xffffffffull : ((1ull << bits) - 1ull);
    // Adding half the maximum rounds to nearest. A 5-bit channel holding 16 gives (16 * 255 + 15)
    // / 31 = 132, and 31 gives 255. The product is taken in 64 bits because a wide mask would
    // overflow 32.
    return std::uint32_t((value * 255u + maximum / 2) / maximum);
}

// What readLayout takes from the headers. Size limits, pixel depth, palette range and pixel offset
// are still unchecked at that point; decodeBmp tests them before it uses them.
struct BmpLayout {
    std::uint32_t width = 0, height = 0;
    bool topDown = false;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = compressionRgb;
    // A mask left at 0 makes channel() return its fallback, which is how a file without an alpha
    // mask comes out opaque.
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    // Zero entries stands for a full palette, two to the power of bitsPerPixel.
    std::uint32_t paletteOffset = 0, paletteEntries = 0, paletteEntryBytes = 4;
    std::uint32_t pixelOffset = 0;
};

bool readLayout(const std::uint8_t* bytes, std::size_t size, BmpLayout* layout)
{
    // 26 bytes are the 14-byte file header plus the smallest info header, 12 bytes. This test also
    // keeps the size - 14 below from wrapping.
    if (size < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    layout->pixelOffset = read32(bytes + 10);
    std::uint32_t headerSize = read32(bytes + 14);
    // With the whole header known to lie inside the file, the fixed-offset reads in both branches
    // need no checks of their own.
    if (headerSize > size - 14) return false;
    const std::uint8_t* info = bytes + 14;
    std::uint32_t planes;
    if (headerSize == 12) {  // the old OS/2 header: 16-bit sizes, 3-byte palette entries
        layout->width = read16(info + 4);
        layout->height = read16(info + 6);
        planes = read16(info + 8);
        layout->bitsPerPixel = read16(info + 10);
        layout->paletteEntryBytes = 3;
    } else if (headerSize >= 40) {
        std::int32_t width = std::int32_t(read32(info + 4));
        std::int32_t height = std::int32_t(read32(info + 8));
        // INT32_MIN has no positive counterpart, so negating it below would overflow.
        if (width <= 0 || height == 0 || height == INT32_MIN) return false;
        layout->width = std::uint32_t(width);
        // A negative height marks rows stored from the top; its magnitude is the real height.
        layout->topDown = height < 0;
        layout->height = std::uint32_t(height < 0 ? -height : height);
        planes = read16(info + 12);
        layout->bitsPerPixel = read16(info + 14);
        layout->compression = read32(info + 16);
        layout->paletteEntries = read32(info + 32);
        if (layout->compression == compressionBitfields || layout->compression == compressionAlphaBitfields) {
            // The masks follow a 40-byte header, or sit inside a longer one.
            std::uint32_t maskCount = layout->compression == compressionAlphaBitfields ? 4 : 3;
            if (headerSize >= 56) maskCount = 4;
            else if (headerSize >= 52) maskCount = 3;
            // The masks start at byte 54, which is 14 + 40, in both arrangements. Three of them
            // end at 66 and four at 70, and a short file is refused before they are read.
            std::uint64_t maskEnd = 14ull + 40ull + 4ull * maskCount;
            if (maskEnd > size) return false;
            for (std::uint32_t i = 0; i < maskCount; ++i) layout->masks[i] = read32(bytes + 54 + 4 * i);
            // Masks placed after the 40-byte header push the palette back, so the offset computed
            // from headerSize has to count them.
            if (headerSize == 40) headerSize += 4 * maskCount;
        }
    } else {
        return false;
    }
    if (planes != 1) return false;
    layout->paletteOffset = 14 + headerSize;
    return true;
}

}  // namespace

bool decodeBmp(const std::uint8_t* bytes, std::size_t size, ImageData* image)
{
    *image = ImageData{};
    if (!bytes) return false;
    BmpLayout layout;
    if (!readLayout(bytes, size, &layout)) return false;
    const std::uint32_t bpp = layout.bitsPerPixel;
    bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
    if (!indexed && bpp != 24 && bpp != 32) return false;
    if (layout.compression == compressionBitfields || layout.compression == compressionAlphaBitfields) {
        if (bpp != 32) return false;
    } else if (layout.compression != compressionRgb) {
        return false;  // run-length and embedded JPEG/PNG are not needed by the game
    }
    if (layout.width == 0 || layout.height == 0 || layout.width > maxImageSide || layout.height > maxImageSide ||
        std::uint64_t(layout.width) * layout.height > maxImagePixels)
        return false;

    std::uint32_t palette[256];
    if (indexed) {
        // The count may be smaller than the depth allows but not larger, since palette has room
        // for 256 entries, the most that 8 bits can index.
        std::uint32_t entries = layout.paletteEntries ? layout.paletteEntries : (1u << bpp);
        if (entries > (1u << bpp)) return false;
        std::uint64_t paletteEnd =
            std::uint64_t(layout.paletteOffset) + std::uint64_t(entries) * layout.paletteEntryBytes;
        if (paletteEnd > size) return false;
        // Pixels may name an entry that the file leaves out. With 10 entries at 4 bits, index 12
        // then reads opaque black and not an uninitialised value.
        for (std::uint32_t i = 0; i < 256; ++i) palette[i] = 0xff000000u;
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = bytes + layout.paletteOffset + std::uint64_t(i) * layout.paletteEntryBytes;
            // Entries are stored blue, green, red. A fourth byte, where there is one, is ignored
            // and alpha is set to opaque.
            palette[i] = 0xff000000u | std::uint32_t(e[2]) << 16 | std::uint32_t(e[1]) << 8 | e[0];
        }
    }

    // Rows are padded to four bytes; the last row need not be padded in a
    // file that ends right after its pixels, but every pixel must be there.
    const std::uint64_t rowBytes = (std::uint64_t(layout.width) * bpp + 31) / 32 * 4;
    // For 5 pixels at 24 bits, 120 bits make 15 bytes of pixels in a row of 16.
    const std::uint64_t pixelBytes = (std::uint64_t(layout.width) * bpp + 7) / 8;
    const std::uint64_t end = std::uint64_t(layout.pixelOffset) + rowBytes * (layout.height - 1) + pixelBytes;
    // The sum is in 64 bits, so huge offsets cannot wrap past this test. After it, every source
    // read in the loops below lies inside the buffer.
    if (layout.pixelOffset < 26 || end > size) return false;

    const bool bitfields = layout.compression != compressionRgb;
    image->width = layout.width;
    image->height = layout.height;
    // Nothing is written to *image until all the checks have passed, so each refusal above leaves
    // it empty.
    image->pixels.resize(std::size_t(layout.width) * layout.height);
    for (std::uint32_t row = 0; row < layout.height; ++row) {
        // Output rows run from the top, while an ordinary BMP starts at the bottom: with height 4,
        // output row 0 comes from file row 3.
        std::uint32_t fileRow = layout.topDown ? row : layout.height - 1 - row;
        const std::uint8_t* src = bytes + layout.pixelOffset + rowBytes * fileRow;
        std::uint32_t* dst = image->pixels.data() + std::size_t(row) * layout.width;
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            std::uint32_t argb;
            if (bpp == 24) {
                const std::uint8_t* p = src + 3ull * x;
                argb = 0xff000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
            } else if (bpp == 32) {
                std::uint32_t value = read32(src + 4ull * x);
                if (bitfields) {
                    argb = channel(value, layout.masks[3], 255) << 24 | channel(value, layout.masks[0], 0) << 16 |
                           channel(value, layout.masks[1], 0) << 8 | channel(value, layout.masks[2], 0);
                } else {
                    argb = 0xff000000u | (value & 0x00ffffffu);  // the fourth byte of plain 32-bit is unused
                }
            } else {
                std::uint32_t bit = x * bpp;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 2 starts
                // at bit 8 and takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the
                // same byte shifted by 0.
                std::uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1u);
                argb = palette[index];
            }
            dst[x] = argb;
        }
    }
    return true;
}

bool loadBmpFile(const char* path, ImageData* image)
{
    *image = ImageData{};
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, maxBmpFileBytes, &bytes)) return false;
    return decodeBmp(bytes.data(), bytes.size(), image);
}

std::vector<ImageData> makeMipChain(const ImageData& image)
{
    std::vector<ImageData> chain;
    chain.reserve(32);  // more levels than any 32-bit size has: `above` stays valid
    // The filter indexes pixels by width and height, so an image whose pixel count disagrees with
    // them gets an empty chain.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t(image.width) * image.height)
        return chain;
    const ImageData* above = &image;
    while (above->width > 1 || above->height > 1) {
        ImageData level;
        // Each side halves on its own and stops at 1: 5 x 2 gives 2 x 1, then 1 x 1. An image that
        // is already 1 x 1 gives an empty chain.
        level.width = above->width > 1 ? above->width / 2 : 1;
        level.height = above->height > 1 ? above->height / 2 : 1;
        level.pixels.resize(std::size_t(level.width) * level.height);
        // Each pixel is the rounded mean of the 2 x 2 block above it (of the
        // 2 x 1 pair once one side is down to 1); an odd last row or column
        // is left out, as halving drops it.
        const std::uint32_t stepX = above->width > 1 ? 1 : 0;
        // A step of 0 makes both rows (or columns) the same one, so each pixel counts twice and
        // dividing by 4 stays right.
        const std::uint32_t stepY = above->height > 1 ? 1 : 0;
        for (std::uint32_t y = 0; y < level.height; ++y) {
            for (std::uint32_t x = 0; x < level.width; ++x) {
                std::uint32_t sx = x * (stepX + 1), sy = y * (stepY + 1);
                const std::uint32_t* row0 = above->pixels.data() + std::size_t(sy) * above->width;
                const std::uint32_t* row1 = row0 + std::size_t(stepY) * above->width;
                std::uint32_t corners[4] = {row0[sx], row0[sx + stepX], row1[sx], row1[sx + stepX]};
                std::uint32_t out = 0;
                for (unsigned shift = 0; shift < 32; shift += 8) {
                    // Starting at 2 rounds the division by 4 to nearest: 1, 2, 2, 2 sum to 9 and
                    // give 2. Four times 255 gives 1022 / 4 = 255, so no channel spills into the
                    // next.
                    std::uint32_t sum = 2;
                    for (std::uint32_t c : corners) sum += c >> shift & 0xffu;
                    out |= (sum / 4) << shift;
                }
                level.pixels[std::size_t(y) * level.width + x] = out;
            }
        }
        chain.push_back(std::move(level));
        above = &chain.back();
    }
    return chain;
}
