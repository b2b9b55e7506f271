// The game's side of the journal and the trace: what `vantar --record`,
// `--replay` and `--trace` do to a run. The main loop calls in at three
// points (the seed, the tick's readings, the end of the tick's step); with
// none of the options given each of them is what the game did without.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/journal.h"
#include "app/line_file.h"

struct GameState;

struct TwoReadings {
    JournalTick readings[2];  // the host's, the guest's
};

struct GameJournal {
    bool replaying;
    bool replayingTwoPlayers;  // a version 2 journal: replayPairs, not replayTicks
    std::vector<TwoReadings> replayPairs;
    bool networked;  // the match is played over the network
    unsigned replaySeed;
    std::vector<JournalTick> replayTicks;  // the whole journal, read before the window opens
    std::size_t replayNext;                // the tick to play next
    std::string recordPath;                // empty: no recording
    std::string tracePath;                 // empty: no trace
    unsigned seed;                         // the match's, for the recorded journal's first line
    LineFile record;                       // open while recording
    LineFile trace;                        // open while tracing
    long ticksRun;
};

extern GameJournal gameJournal;

// The files of the command line; null for an option not given.
struct JournalOptions {
    const char* recordPath;
    const char* replayPath;
    const char* tracePath;
    bool networked = false;  // --host or --join: the journal is version 2, from the match's first tick
};

// Before the screen-mode prompt: refuses one file named for two options,
// reads the journal to replay whole, and checks that the journal to record
// and the trace can be written, without making them yet; those that exist
// are locked for this game from here on. Returns 0, or the status to end
// with, the reason told in one line on standard error: 2 for one file named
// twice and for a journal that cannot be read or is not one ("vantar:
// FILE: line N: ..."), 1 for a file that cannot be written or that another
// game is writing.
int openGameJournal(const JournalOptions& options);
// Once the game has started: makes (or empties) the journal to record,
// which begins with the match's seed, and the trace. Until then a start
// that fails leaves every file as it was. False, told on standard error,
// when one cannot be made.
bool createGameJournalFiles();
// The seed for the match's generator: the replayed journal's, else the
// clock's. A recorded journal begins with it.
unsigned matchSeed();
// The tick's keys and cursor, from the window system or the replayed
// journal; a recorded journal gets them as its next line. False, and
// nothing read, when the replayed journal has no tick left or Escape is
// held on the real keyboard: the game then ends without this tick.
bool readTickInput();
// A networked match: the version 2 header once the match begins (its seed
// comes from the host), then each confirmed tick, both readings, its
// sounds and the state after it, in the journal and the trace.
void beginTwoPlayerJournal(unsigned seed);
void journalConfirmedTick(const JournalTick readings[2], const int* soundSlots, const int* soundVolumes, int soundCount,
                          const GameState& after);
// The next tick of a version 2 journal being replayed: false at its end or
// with Escape held on the real keyboard. A recorded journal gets it as its
// next line; the tick's lines then go out with endTick as in any replay.
bool readTwoPlayerReplay(JournalTick readings[2]);
// After the tick's phase step: its line of the trace; then the tick's lines
// go out, one write to each file, so that the files on disk always end with
// the last tick that ended.
void endTick();
// Writes out what waits and closes the files. False when a write failed.
bool closeGameJournal();
