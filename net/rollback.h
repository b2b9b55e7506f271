// Rollback: how each side of a networked match runs the match at once with
// its own inputs and a guess of the other's. The local reading of a frame
// drives the tick inputDelay ahead; the other side's input, until it comes,
// is taken to be the last one it sent. When it comes and differs from the
// guess, the match goes back to the state before that tick and runs forward
// to the present again. States are kept for a window of RollbackWindow
// ticks past the last tick whose inputs are all known; a side that is that
// far ahead waits for the other rather than guessing further. A tick whose
// inputs are all known and that has run with them is confirmed: handed on
// once, in order, for the journal, the trace and the hash.
#pragma once
#include <cstdint>

#include "app/journal.h"
#include "game/match_snapshot.h"

constexpr int RollbackWindow = 16;
constexpr int MaxInputDelay = 30;
// The ring holds every tick from the oldest not confirmed to the farthest
// the other side's inputs may reach: the window and the delay of both sides.
constexpr int RollbackRing = 128;
static_assert(RollbackRing > 2 * (RollbackWindow + MaxInputDelay) + 2);
constexpr int RollbackSoundsPerTick = 8;
// The reading of the ticks before a side's first: the centred cursor, nothing held.
constexpr JournalTick RollbackStartReading{400, 300, 0};

struct RollbackTick {
    JournalTick inputs[2];  // both sides' inputs, where known
    bool known[2];
    JournalTick ranRemote;  // the other side's input its latest run took, known or guessed
    MatchSnapshot before;   // the state its latest run started from
    int soundCount;         // the sounds of its latest run, for the trace
    int soundSlot[RollbackSoundsPerTick];
    int soundVolume[RollbackSoundsPerTick];
    unsigned heardSlots;  // sound slots already heard for this tick: never twice
};

using RollbackStep = void (*)(const JournalTick inputs[2]);
// A confirmed tick, its inputs, the sounds of its run and the state after it.
using RollbackConfirm = void (*)(void* context, long tick, const RollbackTick& run, const MatchSnapshot& after);

struct Rollback {
    int localSide;  // 0 the host's inputs, 1 the guest's
    int inputDelay;
    RollbackStep step;
    RollbackConfirm confirm;
    void* confirmContext;
    bool playSounds;
    long localNext;          // the tick the next local reading drives
    long present;            // ticks run: the match stands before tick `present`
    long remoteFrontier;     // every input of the other side before it is known
    long confirmed;          // ticks before it have been handed on
    JournalTick lastRemote;  // the other side's input before remoteFrontier: the guess
    MatchSnapshot now;       // the state before tick `present`
    RollbackTick ring[RollbackRing];
    // What happened, for the benchmark and the tests.
    long rollbacks;  // goings back
    long ticksRerun;
    long waits;      // frames refused because the window was full
    long farInputs;  // inputs of the other side beyond the ring, dropped
};

// From the match as it stands now (seeded, started): tick 0 comes next.
// The first inputDelay ticks of the local side are the centred cursor and
// nothing held (rollbackStartReading), to be sent as any other.
void startRollback(Rollback& rollback, int localSide, int inputDelay, RollbackStep step);
// The frame's local reading, for tick localNext, then the match run up to
// the tick it can: false, and the reading not taken, when that would go
// beyond the window (the game then waits for the other side).
bool addLocalReading(Rollback& rollback, const JournalTick& reading);
// Whether addLocalReading would take a reading now.
bool rollbackHasRoom(const Rollback& rollback);
// The other side's input for `tick`. False when it is one already known (a
// duplicate) or beyond the ring (no true peer runs that far ahead). The
// match runs again where it differs at the next advanceRollback.
bool addRemoteInput(Rollback& rollback, long tick, const JournalTick& input);
// Goes back where a guess was wrong and runs again to the present, then
// hands on the ticks that are now confirmed. After it the match records
// hold the state before tick `present`.
void advanceRollback(Rollback& rollback);
// A tick's record in the ring; valid from `confirmed` to a ring ahead.
inline RollbackTick& rollbackTick(Rollback& rollback, long tick) { return rollback.ring[tick % RollbackRing]; }
