/*
 * Turns a NetMessage into the bytes the relay carries and back again. Both directions walk the
 * same field order for each kind, so a field added or moved in writeNetMessage has to change in
 * readNetMessage too. The writer appends at a growing size; the reader moves a position forward
 * and notes trouble in a flag that is judged at the end. A message is accepted only when it is
 * whole, in range and used up to its last byte.
 */
#include "net/net_messages.h"

#include <cstring>

namespace {

// Two marks, format, kind, sender and sequence: 1 + 1 + 1 + 1 + 4 + 4 = 12.
constexpr std::size_t HeaderSize = 12;
// Binary 111111: a mask of 64 or more has a bit outside it and is refused.
constexpr int AllInputBits = 63;

struct Writer {
    unsigned char* bytes;
    std::size_t size;
    void byte(std::uint8_t v) { bytes[size++] = v; }
    // Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    void word(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void wide(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // One length byte, then the characters without their terminator.
    void text(const char* t)
    {
        const std::size_t length = std::strlen(t);
        byte(static_cast<std::uint8_t>(length));
        std::memcpy(bytes + size, t, length);
        size += length;
    }
};

// Once set, bad stays set, so several fields can be read in a row and checked once. The position
// never passes size.
struct Reader {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at;
    bool bad;
    std::uint8_t byte()
    {
        if (at >= size) {
            bad = true;
            return 0;
        }
        return bytes[at++];
    }
    std::uint32_t word()
    {
        std::uint32_t v = 0;
        // Widened before the shift: a plain byte would promote to a signed int, which a shift by
        // 24 can overflow.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    std::uint64_t wide()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }
    void text(char out[NetVersionMax + 1])
    {
        out[0] = '\0';
        const std::size_t length = byte();
        // The order matters: bad first, as a missing length byte reads as 0, then the length
        // against what is left, so that plainVersion looks only at bytes that exist. Its limit of
        // NetVersionMax also leaves room for the terminator.
        if (bad || length > size - at || !plainVersion(reinterpret_cast<const char*>(bytes + at), length)) {
            bad = true;
            return;
        }
        std::memcpy(out, bytes + at, length);
        out[length] = '\0';
        at += length;
    }
};

}  // namespace

bool plainVersion(const char* text, std::size_t length)
{
    if (length == 0 || length > NetVersionMax) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '+' || c == '~' || c == '-';
        if (!plain) return false;
    }
    return true;
}

NetRead readNetMessage(const unsigned char* bytes, std::size_t size, NetMessage& message)
{
    message = NetMessage{};
    // Size is tested first, so the two marks exist when they are looked at.
    if (size < HeaderSize || size > RelayMessageMax || bytes[0] != 'V' || bytes[1] != 'T') return NetRead::Malformed;
    Reader r{bytes, size, 2, false};
    message.format = r.byte();
    const std::uint8_t kind = r.byte();
    message.sender = r.word();
    message.sequence = r.word();
    // The body of another format is not read, and kind stays zero.
    if (message.format != NetFormat) return NetRead::OtherFormat;
    message.kind = static_cast<NetKind>(kind);
    switch (message.kind) {
    case NetKind::Hello:
        message.role = r.byte();
        r.text(message.version);
        if (message.role != 1 && message.role != 2) r.bad = true;
        break;
    case NetKind::Welcome:
        message.guest = r.word();
        message.seed = r.word();
        break;
    case NetKind::Refuse: {
        message.guest = r.word();
        const std::uint8_t reason = r.byte();
        r.text(message.version);
        if (reason != static_cast<std::uint8_t>(NetRefusal::RoomFull) &&
            reason != static_cast<std::uint8_t>(NetRefusal::OtherVersion))
            r.bad = true;
        message.refusal = static_cast<NetRefusal>(reason);
        break;
    }
    case NetKind::Lobby: {
        const std::uint8_t ready = r.byte();
        if (ready > 1) r.bad = true;
        message.ready = ready == 1;
        break;
    }
    case NetKind::Inputs:
        message.acknowledged = r.word();
        message.firstTick = r.word();
        message.count = r.byte();
        // Checked before the loop, which it stops: a count of 33 would write past inputs.
        if (message.count < 1 || message.count > NetInputsMax) r.bad = true;
        for (int i = 0; i < message.count && !r.bad; ++i) {
            JournalTick& t = message.inputs[i];
            t.x = static_cast<std::int32_t>(r.word());
            t.y = static_cast<std::int32_t>(r.word());
            t.mask = r.byte();
            if (t.mask & ~AllInputBits) r.bad = true;
        }
        // Tick numbers that would run past what a signed count holds.
        if (message.firstTick > 0x7fffffffu - NetInputsMax) r.bad = true;
        break;
    case NetKind::Hash:
        message.hashTick = r.word();
        message.hash = r.wide();
        break;
    case NetKind::Bye: break;
    default: r.bad = true;
    }
    // Bytes left over are refused as well: a bye is exactly 12 bytes, and one of 13 is malformed.
    // The half-filled message is blanked so no caller can use it.
    if (r.bad || r.at != size) {
        message = NetMessage{};
        return NetRead::Malformed;
    }
    return NetRead::Good;
}

std::size_t writeNetMessage(const NetMessage& message, unsigned char bytes[RelayMessageMax])
{
    Writer w{bytes, 0};
    w.byte('V');
    w.byte('T');
    w.byte(NetFormat);
    w.byte(static_cast<std::uint8_t>(message.kind));
    w.word(message.sender);
    w.word(message.sequence);
    switch (message.kind) {
    case NetKind::Hello:
        w.byte(message.role);
        w.text(message.version);
        break;
    case NetKind::Welcome:
        w.word(message.guest);
        w.word(message.seed);
        break;
    case NetKind::Refuse:
        w.word(message.guest);
        w.byte(static_cast<std::uint8_t>(message.refusal));
        w.text(message.version);
        break;
    case NetKind::Lobby: w.byte(message.ready ? 1 : 0); break;
    case NetKind::Inputs:
        w.word(message.acknowledged);
        w.word(message.firstTick);
        w.byte(static_cast<std::uint8_t>(message.count));
        // The count must lie within NetInputsMax, as it indexes inputs and the size limit below
        // rests on it.
        for (int i = 0; i < message.count; ++i) {
            w.word(static_cast<std::uint32_t>(message.inputs[i].x));
            w.word(static_cast<std::uint32_t>(message.inputs[i].y));
            w.byte(static_cast<std::uint8_t>(message.inputs[i].mask));
        }
        break;
    case NetKind::Hash:
        w.word(message.hashTick);
        w.wide(message.hash);
        break;
    case NetKind::Bye: break;
    }
    return w.size;
}

// The longest inputs message: 12 + 9 + 32 * 9 = 309 bytes.
static_assert(12 + 9 + NetInputsMax * 9 <= RelayMessageMax);
// Covers a hello (2 bytes and the version after the header) and a refusal (6 and the version): at
// most 12 + 7 + 32 = 51.
static_assert(12 + 7 + NetVersionMax <= RelayMessageMax);
