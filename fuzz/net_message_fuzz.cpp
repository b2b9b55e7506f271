// libFuzzer target: the reader of the networked match's messages on any
// bytes, as they come from the relay. It reads no byte beyond those given;
// what it takes, written again, is the same bytes, and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/net_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy on the heap, so that the sanitizer sees a read past the end.
    unsigned char* bytes = new unsigned char[size ? size : 1];
    if (size) std::memcpy(bytes, data, size);
    NetMessage message;
    const NetRead read = readNetMessage(bytes, size, message);
    if (read == NetRead::Good) {
        unsigned char written[RelayMessageMax];
        const std::size_t length = writeNetMessage(message, written);
        if (length != size || std::memcmp(written, bytes, size) != 0) __builtin_trap();
        NetMessage again;
        if (readNetMessage(written, length, again) != NetRead::Good) __builtin_trap();
        if (std::strlen(message.version) > NetVersionMax ||
            (message.version[0] && !plainVersion(message.version, std::strlen(message.version))))
            __builtin_trap();
    }
    delete[] bytes;
    return 0;
}
