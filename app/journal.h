// The match journal: what the game read in each tick of a match, so that
// the match can be played again exactly. A first line says what the file is
// and which seed the match's generator got:
//
//     vantar-journal 1 seed 1766218511
//
// then one line a tick, "X Y MASK": the cursor position that tick read and
// the inputs held (the bits of InputBit). Without the first line the same
// tick lines are vantar-sim's plain input. One reader serves vantar-sim and
// the game's replay.
//
// A networked match is written in version 2, from its first tick (the
// start banner; the match begins without a title), both players' readings
// a line, the host's (the near racket) then the guest's:
//
//     vantar-journal 2 seed 1766218511 players 2
//     X Y MASK X Y MASK
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

constexpr int JournalVersion = 1;
constexpr int TwoPlayerJournalVersion = 2;
// No line of a journal or of vantar-sim's input is longer.
constexpr std::size_t LongestJournalLine = 4096;
// Room for a header or a tick line, newline and NUL included.
constexpr std::size_t JournalLineCapacity = 80;

struct JournalTick {
    int x, y;  // the cursor position in screen pixels
    int mask;  // the inputs held
};

// How a line was read: whole text, the end of the file, cut at
// LongestJournalLine, or with a NUL byte in it.
enum class LineRead { Text, End, TooLong, Binary };

// Reads a journal or plain input line by line from `file`.
struct JournalReader {
    std::FILE* file;
    long lineNumber;   // of the line read last; 0 before the first
    std::string line;  // the line read last
    // The first line was read for a header, was none, and is still to be
    // read as a tick; heldRead says how it was read.
    bool lineHeld;
    LineRead heldRead;
    std::string error;  // after a Bad answer: "line N: what is wrong"
    int version;        // the header's: JournalVersion or TwoPlayerJournalVersion; 0 without one
};

enum class JournalRead { Header, NoHeader, Tick, End, Bad };

// Reads the first line. Header with *seed when it is a journal's first line;
// NoHeader when it is not one, and it is then read again as the first tick;
// Bad when it begins like a header but is not a good one, or is longer
// than LongestJournalLine (read no further than that).
JournalRead readJournalHeader(JournalReader& reader, unsigned* seed);
// Reads the next tick line: Tick with *tick (an empty line is the centred
// cursor and nothing held), End at the end of the file, Bad for a malformed
// line, binary data or a line longer than LongestJournalLine, which is read
// no further than that: a line that never ends is refused all the same.
JournalRead readJournalTick(JournalReader& reader, JournalTick* tick);
// The same for a line of a version 2 journal: both readings, the host's
// first. An empty line is refused: a networked match has no default.
JournalRead readTwoPlayerTick(JournalReader& reader, JournalTick both[2]);

// "vantar-journal 1 seed N": the first line's form, for messages.
std::string journalHeaderForm();

// The lines a journal is written in, newline included. Return the length.
int formatJournalHeader(char line[JournalLineCapacity], unsigned seed);
int formatJournalTick(char line[JournalLineCapacity], const JournalTick& tick);
int formatTwoPlayerHeader(char line[JournalLineCapacity], unsigned seed);
int formatTwoPlayerTick(char line[JournalLineCapacity], const JournalTick both[2]);

// A whole decimal number within [low, high], nothing else.
bool parseWholeNumber(const char* text, long long low, long long high, long long* value);
