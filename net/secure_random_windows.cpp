/*
 * One call fills the buffer; the system-preferred flag is what allows the null algorithm handle.
 */
#include "net/secure_random.h"

#include <windows.h>
#include <bcrypt.h>

bool secureRandomBytes(void* bytes, std::size_t size)
{
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), static_cast<ULONG>(size),
                           BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}
