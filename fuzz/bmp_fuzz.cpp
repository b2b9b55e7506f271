// libFuzzer target: the BMP decoder on any bytes, and the mip chain of what
// it decodes.
#include <cstddef>
#include <cstdint>

#include "render/loaders/image_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageData image;
    if (!decodeBmp(data, size, &image)) {
        if (image.width != 0 || image.height != 0 || !image.pixels.empty()) __builtin_trap();
        return 0;
    }
    if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t(image.width) * image.height)
        __builtin_trap();
    if (image.pixels.size() <= 65536) {  // larger ones only take time
        std::uint32_t width = image.width, height = image.height;
        for (const ImageData& level : makeMipChain(image)) {
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
            if (level.width != width || level.height != height || level.pixels.size() != std::size_t(width) * height)
                __builtin_trap();
        }
        if (width != 1 || height != 1) __builtin_trap();
    }
    return 0;
}
