#include "net/secure_random.h"

#include <unistd.h>

bool secureRandomBytes(void* bytes, std::size_t size)
{
    // getentropy gives at most 256 bytes a call; emscripten answers it from
    // crypto.getRandomValues.
    unsigned char* at = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        const std::size_t part = size < 256 ? size : 256;
        if (getentropy(at, part) != 0) return false;
        at += part;
        size -= part;
    }
    return true;
}
