// An output file written in whole lines: the lines of one tick gather in
// memory and go to the file as the tick ends, in one unbuffered write (50 a
// second are nothing), so that a killed or crashed game loses at most the
// tick in progress and leaves nothing cut in the middle. Nothing waits for
// the disk itself, which could cost a tick its 20 ms: a power cut takes
// what the system had not yet written.
#pragma once
#include <cstdio>
#include <string>

struct LineFile {
    std::FILE* file;         // null while closed
    std::string path;
    const char* what;        // "journal", "trace": for the error message
    std::string pending;     // lines not yet written
    bool failed;             // a write failed: reported once, nothing more written
};

// Creates or empties the file. False when it cannot, told on standard error
// as "vantar: cannot write the WHAT PATH: reason", as every failed write is.
bool openLineFile(LineFile& out, const char* path, const char* what);
void appendLine(LineFile& out, const char* text, int length);
// Writes what is pending, in one write.
void writePendingLines(LineFile& out);
// Writes what is pending and closes. False when any write failed; the first
// failure was reported on standard error as it happened.
bool closeLineFile(LineFile& out);
