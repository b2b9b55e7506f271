// Decoded images and the BMP decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// 32-bit A8R8G8B8 pixels (as one uint32 each), rows from the top.
struct ImageData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// Decodes a BMP file held in memory (uncompressed 24- and 32-bit at least).
// Returns false, leaving *image empty, for anything it cannot decode safely.
bool decodeBmp(const std::uint8_t* bytes, std::size_t size, ImageData* image);
bool loadBmpFile(const char* path, ImageData* image);

// The mip chain below `image`, each level half the size of the one above
// (at least 1 x 1), filtered linearly (box filter); level 0 is not included.
std::vector<ImageData> makeMipChain(const ImageData& image);
