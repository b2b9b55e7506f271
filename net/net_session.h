// A networked match: the session between two games through the relay
// (relay.h). The host opens a room and gives its code, the guest joins it;
// the host takes the first guest of its own version, then both press the
// left button (ready), and each tick's inputs travel both ways while the
// match runs on both machines under rollback (rollback.h). What the shells
// call is here: starting, the title's state and text, the per-tick
// exchange, and the ending. Each operation takes the session record; the
// game has one (netSession), the tests two.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/journal.h"
#include "net/net_messages.h"
#include "net/relay.h"
#include "net/rollback.h"
#include "net/room_code.h"

enum class NetRole { None, Host, Guest };

// Where the session stands, for the title and the ending.
enum class NetState {
    Off,             // no networked match in this run
    Waiting,         // the room is open (or being looked for), the other player not there
    OtherThere,      // both are in the room; the match starts when both are ready
    Playing,         // the match runs
    RefusedFull,     // the room already has two players
    RefusedVersion,  // the host is another version of the game
    NoHost,          // no game answered in the room
    OtherLeft,       // bye, silence, or the relay gone
    Desync,          // the confirmed states differ: a fault of ours
};

struct NetOptions {
    NetRole role;
    const char* roomCode;      // the guest's; the host makes its own
    const char* relayAddress;  // "nats://HOST:PORT" or "ws://HOST:PORT"
    const char* version;       // the game's, sent in the hello
    int inputDelay;            // ticks between a reading and the tick it drives
};

// A macro as well, for the help text's literal.
#define VANTAR_DEFAULT_RELAY "nats://127.0.0.1:4222"
constexpr const char* DefaultRelayAddress = VANTAR_DEFAULT_RELAY;
constexpr int DefaultInputDelay = 2;
// Silence after which the other player counts as gone, and how long a guest
// looks for a host that does not answer.
constexpr long long NetSilenceMs = 1500;
constexpr long long NetNoHostMs = 30000;
constexpr long long NetLobbyPeriodMs = 250;
// Ticks between the hashes of the confirmed state: one a second.
constexpr long NetHashPeriod = 50;
constexpr int NetHashesKept = 16;

// What was dropped, by why: never a crash or a hang.
struct NetDropped {
    long malformed;    // not one of our messages, or broken
    long tooLarge;     // refused by the relay's link (relayDropped)
    long outOfOrder;   // older than the last taken from its sender, or repeated
    long wrongRoom;    // on a subject not ours
    long thirdParty;   // from a game that is not our partner
    long otherFormat;  // another format of message
};

// A confirmed tick for the journal and the trace: both sides' inputs, the
// sounds of its run and the state after it.
using NetConfirmHook = void (*)(long tick, const RollbackTick& run, const MatchSnapshot& after);

struct HashEntry {
    long tick;  // -1: empty
    std::uint64_t hash;
};

struct NetSession {
    NetRole role;
    NetState state;
    char roomCode[RoomCodeCapacity];
    char relayAddress[128];
    char version[NetVersionMax + 1];
    char otherVersion[NetVersionMax + 1];  // the refusing host's, checked plain
    char ownSubject[RelaySubjectMax];      // the one subject this game reads
    char hostSubject[RelaySubjectMax];
    char peerSubject[RelaySubjectMax];  // where the partner reads
    std::uint32_t ownId;
    std::uint32_t peerId;
    bool paired;
    std::uint32_t sequence;      // of the last message sent
    std::uint32_t peerSequence;  // of the last message taken from the partner
    bool peerSequenceSeen;
    long long startedMs, lastHeardMs, lastLobbyMs;
    bool localReady, peerReady, begun;
    unsigned seed;
    int inputDelay;
    long peerAcknowledged;  // the partner has every local input before this tick
    Rollback rollback;
    // The local readings by tick, sent again until acknowledged: the partner
    // never falls further behind than both windows and both delays.
    JournalTick sentReadings[RollbackRing];
    HashEntry ownHashes[NetHashesKept];
    HashEntry peerHashes[NetHashesKept];
    long desyncTick;
    NetDropped dropped;
    NetConfirmHook confirmHook;
    char text[160];
};

extern NetSession netSession;

// Opens the relay and the room. False with one line for the user in error
// (the relay's address named) when the relay cannot be reached, the code
// is not one, or the system gave no secure random numbers.
bool netStart(NetSession& session, const NetOptions& options, char* error, std::size_t errorSize);
// Handles what has arrived and the time-outs; `nowMs` is the game's clock.
// Called once a frame in every phase.
void netPoll(NetSession& session, long long nowMs);
// The local player pressed the left button on the title (before the other
// player is there too: it counts once they are).
void netSetReady(NetSession& session, long long nowMs);
// The state's line for the title or the banner: our own texts, with the
// room code and version the session checked. Never text from the network
// as it came.
const char* netStateText(NetSession& session);
// The session has come to an end it cannot leave: refused, no host, the
// other player gone, the states disagreeing.
bool netEnded(const NetSession& session);
// Which racket is this player's: 0 the near (the host's), 1 the far (the guest's).
inline int netLocalRacket(const NetSession& session) { return session.role == NetRole::Guest ? 1 : 0; }
// The tick's local reading: taken, sent, and the match run forward (rolling
// back where a real input differs from the guess). False when the window
// is full and the game waits for the other side; the inputs not yet
// acknowledged are sent again either way.
bool netTick(NetSession& session, const JournalTick& localReading, long long nowMs);
// Says bye and closes the relay.
void netEnd(NetSession& session);
// All the dropped messages.
long netDroppedTotal(const NetSession& session);
