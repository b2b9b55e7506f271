/*
 * Reads a file into memory under a size limit and walks its RIFF chunk headers, refusing any chunk
 * that claims more bytes than remain.
 */
#include "tonebox/wave_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

bool waveChunksFit(const unsigned char* bytes, std::size_t size)
{
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    bool data = false;
    std::size_t at = 12;
    // `at` never passes `size`, so this subtraction cannot wrap; a tail under 8 bytes is ignored.
    while (size - at >= 8) {
        const std::uint64_t length = littleEndian32(bytes + at + 4);
        // Compared with what remains, since adding the claim to `at` could wrap a 32-bit size_t.
        if (length > size - at - 8) return false;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0) format = true;
        if (std::memcmp(bytes + at, "data", 4) == 0) data = true;
        // The pad byte of an odd-sized last chunk may be missing.
        at += 8 + static_cast<std::size_t>(length);
        if (length % 2 == 1 && at < size) ++at;
    }
    return format && data;
}

bool readWholeFile(const char* path, std::size_t limit, std::string* bytes)
{
    bytes->clear();
    if (!path) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char buffer[65536];
    bool fits = true;
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        if (bytes->size() + got > limit) {
            fits = false;
            break;
        }
        bytes->append(buffer, got);
    }
    // fread returns 0 at the end and on error alike; ferror tells them apart and must come before
    // fclose.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (!fits || readError) bytes->clear();
    return fits && !readError;
}
