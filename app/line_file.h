// An output file written in whole lines: lines gather in memory and go to
// the file together, at least once a second and at the end, each batch in
// one unbuffered write, so that a killed or crashed game leaves the lines of
// every batch but the last whole and nothing cut in the middle.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct LineFile {
    std::FILE* file;         // null while closed
    std::string path;
    const char* what;        // "journal", "trace": for the error message
    std::string pending;     // lines not yet written
    std::uint32_t lastFlush; // timeGetTime of the last batch
    bool failed;             // a write failed: reported once, nothing more written
};

// Creates or empties the file. False when it cannot, told on standard error
// as "vantar: cannot write the WHAT PATH: reason", as every failed write is.
bool openLineFile(LineFile& out, const char* path, const char* what);
void appendLine(LineFile& out, const char* text, int length);
// Writes what is pending when a second has passed since the last batch.
void flushLineFileWhenDue(LineFile& out);
// Writes what is pending and closes. False when any write failed; the first
// failure was reported on standard error as it happened.
bool closeLineFile(LineFile& out);
