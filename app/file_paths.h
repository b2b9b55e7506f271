// What two file names on the command line name, and whether the game may
// write one, asked before anything is opened for writing: a journal that
// is to be replayed must never be emptied by the same run's recording.
#pragma once
#include <string>

// True when the two names reach the same file: the same file on the disk
// (through links too), or, for files not made yet, the same place.
bool sameFile(const char* first, const char* second);
// 0 when the file can be created or written over, else the reason as an
// errno value: EISDIR for a folder, what the system says otherwise. The
// file itself is left as it is.
int writeProblem(const char* path);
// EISDIR for a folder, else 0: fopen opens a folder for reading here.
int readProblem(const char* path);
// The name made absolute from the working folder of now, so that the file
// is the one named even after the game has changed its folder; the name as
// it is when that cannot be done.
std::string absoluteName(const char* path);
