// A networked match: the session between two games through the relay
// (relay.h). The host opens a room and gives its code, the guest joins it;
// both say hello (the game's version), both press the left button (ready),
// then each tick's inputs travel both ways and the match runs on both
// machines under rollback (rollback.h). What the shells call is here: the
// command line's options, the title's state and text, the per-tick
// exchange, and the ending.
#pragma once
#include <cstddef>

#include "app/journal.h"

enum class NetRole { None, Host, Guest };

// Where the session stands, for the title and the ending.
enum class NetState {
    Off,           // no networked match in this run
    Waiting,       // the room is open, the other player not yet there
    OtherThere,    // both are in the room; the match starts when both are ready
    Playing,       // the match runs
    RefusedFull,   // the room already has two players
    RefusedVersion,// the other game is another version
    OtherLeft,     // bye, silence, or the relay gone
    Desync,        // the confirmed states differ: a fault of ours
};

struct NetOptions {
    NetRole role;
    const char* roomCode;      // the guest's; the host makes its own
    const char* relayAddress;  // "nats://HOST:PORT" or "ws://HOST:PORT"
    const char* version;       // the game's, sent in the hello
    int inputDelay;            // ticks between a reading and the tick it drives
};

constexpr const char* DefaultRelayAddress = "nats://127.0.0.1:4222";
constexpr int DefaultInputDelay = 2;

// Opens the relay and the room. False with one line for the user in error
// (the relay's address named) when the relay cannot be reached or the
// code is not one.
bool netStart(const NetOptions& options, char* error, std::size_t errorSize);
NetRole netRole();
// The room's code: the host's from netStart on, the guest's as given.
const char* netRoomCode();
NetState netState();
// One short line for the title screen or the banner: "room K7PQ2M: waiting
// for your opponent" and the like; only our own texts, never the network's.
const char* netStateText();

// Handles what has arrived and the time-outs; `nowMs` is the game's clock.
// Called once a frame in every phase.
void netPoll(long long nowMs);
// The local player pressed the left button on the title.
void netSetReady();
// Both players are ready: the match begins, on both machines from the
// same seed (the host's, netMatchSeed).
bool netMatchBegun();
unsigned netMatchSeed();
// Which racket is this player's: 0 the near (the host's), 1 the far (the guest's).
int netLocalRacket();

// The tick's reading of the local player: sent, and queued to drive the
// tick inputDelay ahead. Then the match is run forward as far as the
// window lets (rolling back where a real input differs from the guess).
// False when the window is full and the game must wait for the other side.
bool netTick(const JournalTick& localReading);

// Says bye and closes the relay.
void netEnd();
