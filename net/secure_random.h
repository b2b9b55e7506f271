// Random bytes from the system's secure source, for room codes and the
// session's own number: they must not be guessed. A twin per platform
// (VANTAR_SECURE_RANDOM_SOURCES): getrandom on Linux, BCryptGenRandom on
// Windows, the page's crypto.getRandomValues through getentropy.
#pragma once
#include <cstddef>

// False when the system could not give them; nothing is then made up.
bool secureRandomBytes(void* bytes, std::size_t size);
