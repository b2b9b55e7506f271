// The messages two games of a networked match send each other through the
// relay, and their one reader and writer. Little-endian binary, small:
//
//   header   'V' 'T', format (1 byte), kind (1), sender (4), sequence (4)
//   hello    role (1: host, 2: guest), version length (1), version
//   welcome  guest (4), seed (4)                 the host takes the guest
//   refuse   guest (4), reason (1), version length (1), version
//   lobby    ready (1)                           in the title, 4 times a second
//   inputs   acknowledged (4), first tick (4), count (1), then count times
//            X (4), Y (4), MASK (1)              a journal line's fields
//   hash     tick (4), hash (8)                  of the confirmed state, every second
//   bye
//
// The sender is a random number of each game's session; the sequence
// counts its messages, so that one older than the last taken (reordered or
// repeated by the network) is known and dropped. The header and the refusal
// stay as they are in every format, so that a game of another format is
// told why it is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/journal.h"
#include "net/relay.h"

constexpr std::uint8_t NetFormat = 1;
constexpr std::size_t NetVersionMax = 32;
constexpr int NetInputsMax = 32;

enum class NetKind : std::uint8_t { Hello = 1, Welcome = 2, Refuse = 3, Lobby = 4, Inputs = 5, Hash = 6, Bye = 7 };
enum class NetRefusal : std::uint8_t { RoomFull = 1, OtherVersion = 2 };

struct NetMessage {
    NetKind kind;
    std::uint8_t format;  // as read; the writer always writes NetFormat
    std::uint32_t sender;
    std::uint32_t sequence;
    std::uint8_t role;                 // hello
    char version[NetVersionMax + 1];   // hello, refuse: letters, digits and . + ~ - only
    std::uint32_t guest;               // welcome, refuse
    std::uint32_t seed;                // welcome
    NetRefusal refusal;                // refuse
    bool ready;                        // lobby
    std::uint32_t acknowledged;        // inputs: every tick before it was received
    std::uint32_t firstTick;           // inputs
    int count;                         // inputs
    JournalTick inputs[NetInputsMax];  // inputs; MASK within the six input bits
    std::uint32_t hashTick;            // hash
    std::uint64_t hash;                // hash
};

enum class NetRead {
    Good,
    Malformed,    // not one of ours, cut short, too long, a field out of range
    OtherFormat,  // the header of another format: only sender and sequence are read
};

// Reads `size` bytes; anything at all, never beyond them.
NetRead readNetMessage(const unsigned char* bytes, std::size_t size, NetMessage& message);
// Writes the message for its kind; returns the length (never above RelayMessageMax).
std::size_t writeNetMessage(const NetMessage& message, unsigned char bytes[RelayMessageMax]);
// A version string a message may carry: 1 to NetVersionMax of the letters,
// digits and . + ~ -.
bool plainVersion(const char* text, std::size_t length);
