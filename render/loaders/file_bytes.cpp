#include "render/loaders/file_bytes.h"

#include <cstdio>

bool readFileBytes(const char* path, std::size_t limit, std::vector<std::uint8_t>* bytes)
{
    bytes->clear();
    if (!path) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    // Read in chunks rather than trusting a size from seeking: pipes and
    // files that change underneath report nothing useful.
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > limit - bytes->size()) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) bytes->clear();
    return ok;
}
