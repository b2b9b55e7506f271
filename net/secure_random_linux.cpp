/*
 * Fills the buffer from getrandom, in as many calls as it takes.
 */
#include "net/secure_random.h"

#include <sys/random.h>

#include <cerrno>

bool secureRandomBytes(void* bytes, std::size_t size)
{
    unsigned char* at = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t got = getrandom(at, size, 0);
        if (got < 0) {
            // A signal came before any byte was given: ask again.
            if (errno == EINTR) continue;
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
