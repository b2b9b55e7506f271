// The few POSIX calls the tests use (to steer SDL by its variables, to make
// a scratch folder, to feed a reader through a pipe), on Windows' C
// run-time, which names them differently or has none.
#pragma once
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && getenv(name)) return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

inline char* mkdtemp(char* pattern)
{
    if (_mktemp_s(pattern, strlen(pattern) + 1) != 0 || _mkdir(pattern) != 0) return nullptr;
    return pattern;
}

// Binary, as POSIX pipes are, and large enough for what a test writes
// before it reads.
inline int pipe(int ends[2]) { return _pipe(ends, 1 << 16, _O_BINARY); }

// No alarm: a reader that waits for ever meets ctest's timeout instead.
inline unsigned alarm(unsigned) { return 0; }
