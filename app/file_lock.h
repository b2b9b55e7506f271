// An output file held by one game at a time: a journal or a trace written
// by two games at once would interleave two matches' lines. The lock is
// advisory and the system's own (flock on Linux, LockFileEx on Windows), so
// it goes with the process however the process ends: a killed game leaves
// nothing stale behind. Only regular files are locked: two games may well
// trace to one terminal or to /dev/null. Twins: file_lock_posix.cpp,
// file_lock_windows.cpp.
#pragma once
#include <cstdio>

// The error openLockedFile gives for a file another process holds.
constexpr int LockedByAnother = -1;

// Opens `path` for writing from its start, leaving its content as it is, and
// takes its lock; with `create`, a missing file is made. Null, with *error
// an errno value or LockedByAnother, when it cannot.
std::FILE* openLockedFile(const char* path, bool create, int* error);
// Empties a file openLockedFile opened (nothing for a device or a pipe).
// False, with *error, when it cannot.
bool emptyLockedFile(std::FILE* file, int* error);
