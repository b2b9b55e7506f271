// The standard streams of a Windows program as a Linux user of the game
// finds them. The game is a windowed program with no console of its own:
// typed in a console, its --help and --version print there (the parent's
// console, attached); started with its output redirected, the output goes
// where it was sent. Every stream is binary, so that what the programs
// print (vantar-sim's trace lines) ends its lines with LF alone, byte for
// byte as on Linux. Runs before main, as the streams must be ready before
// the first line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

bool handleUsable(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

struct StandardStreams {
    StandardStreams()
    {
        const bool out = handleUsable(STD_OUTPUT_HANDLE), err = handleUsable(STD_ERROR_HANDLE);
        if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!out) std::freopen("CONOUT$", "w", stdout);
            if (!err) std::freopen("CONOUT$", "w", stderr);
            // The console's prompt came back at once (a windowed program is
            // not waited for): a Ctrl-C typed there is for the prompt, and
            // must not end the game that shares the console.
            SetConsoleCtrlHandler(nullptr, TRUE);
        }
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};

const StandardStreams standardStreams;

}  // namespace
