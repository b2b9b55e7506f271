/*
 * Draws room codes one random byte at a time, and checks typed ones against the same alphabet,
 * with small letters turned into capitals.
 */
#include "net/room_code.h"

#include <cstring>

#include "net/secure_random.h"

const char RoomCodeAlphabet[] = "34679ACDEFGHJKMNPQRTWXY";

namespace {

constexpr unsigned AlphabetSize = sizeof RoomCodeAlphabet - 1;
static_assert(AlphabetSize == 23);

}  // namespace

bool makeRoomCode(char code[RoomCodeCapacity])
{
    code[0] = '\0';
    std::size_t made = 0;
    while (made < RoomCodeLength) {
        unsigned char byte = 0;
        if (!secureRandomBytes(&byte, 1)) return false;
        // Bytes past the last whole round of the alphabet are thrown away,
        // so that every symbol is as likely.
        if (byte >= 256u - 256u % AlphabetSize) continue;
        // With 23 symbols, 256 % 23 is 3: bytes 253 to 255 are drawn again, and 0 to 252 give each
        // symbol eleven values.
        code[made++] = RoomCodeAlphabet[byte % AlphabetSize];
    }
    code[made] = '\0';
    return true;
}

bool readRoomCode(const char* typed, char code[RoomCodeCapacity])
{
    code[0] = '\0';
    const std::size_t length = std::strlen(typed);
    // Checked before anything is copied: at most 8 symbols leave room for the null in
    // RoomCodeCapacity's 9.
    if (length < RoomCodeShortest || length > RoomCodeLongest) return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = typed[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == '\0' || !std::strchr(RoomCodeAlphabet, c)) {
            code[0] = '\0';
            return false;
        }
        code[i] = c;
    }
    code[length] = '\0';
    return true;
}
