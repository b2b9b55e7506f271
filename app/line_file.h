// An output file written in whole lines: the lines of one tick gather in
// memory and go to the file as the tick ends, in one unbuffered write (50 a
// second are nothing), so that a killed or crashed game loses at most the
// tick in progress and leaves nothing cut in the middle. Nothing waits for
// the disk itself, which could cost a tick its 20 ms: a power cut takes
// what the system had not yet written. A game holds the file's lock
// (app/file_lock.h) from before its screen-mode prompt until it ends.
#pragma once
#include <cstdio>
#include <string>

struct LineFile {
    std::FILE* file;       // null while closed
    std::FILE* claimed;    // the existing file, locked and untouched, until opened
    std::string path;      // as named, for the messages
    std::string openPath;  // as opened: absolute, from the folder the game started in
    const char* what;      // "journal", "trace": for the error message
    std::string pending;   // lines not yet written
    bool failed;           // a write failed: reported once, nothing more written
};

// Before anything is asked of the player: a file that exists is opened and
// locked, its content left as it is, so that a second game naming it is
// refused at once. False when another game holds it ("vantar: the WHAT PATH
// is already being written by another vantar") or it cannot be opened,
// told on standard error.
bool claimLineFile(LineFile& out, const char* path, const char* what);
// Once the game has started: empties the claimed file, or creates and locks
// a missing one. False when it cannot, told on standard error as "vantar:
// cannot write the WHAT PATH: reason", as every failed write is, or as a
// claim refused.
bool openLineFile(LineFile& out);
void appendLine(LineFile& out, const char* text, int length);
// Writes what is pending, in one write.
void writePendingLines(LineFile& out);
// Writes what is pending and closes, the lock going with the file; a file
// only claimed is closed as it was. False when any write failed; the first
// failure was reported on standard error as it happened.
bool closeLineFile(LineFile& out);
