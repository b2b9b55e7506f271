// The standard streams of a Windows program as a Linux user of the game
// finds them. The programs are console programs: typed in a console, they
// print there and the console waits for them and takes their exit status;
// started from the desktop, Windows makes a console for them alone, which
// is let go at once, so that the game shows its window and nothing else;
// started with no streams at all, they print into the parent's console,
// attached. Output redirected goes where it was sent. Every stream is
// binary, so that what the programs print (vantar-sim's trace lines) ends
// its lines with LF alone, byte for byte as on Linux. Runs before main, as
// the streams must be ready before the first line.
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
        // A console window with no other process on it was made for this
        // one. (Wine's console on a Unix terminal has no window: kept.)
        DWORD processes[2];
        if (GetConsoleWindow() && GetConsoleProcessList(processes, 2) == 1) FreeConsole();
        const bool out = handleUsable(STD_OUTPUT_HANDLE), err = handleUsable(STD_ERROR_HANDLE);
        if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!out) std::freopen("CONOUT$", "w", stdout);
            if (!err) std::freopen("CONOUT$", "w", stderr);
            // The console's prompt is not waiting for this process: a
            // Ctrl-C typed there is for the prompt, and must not end the
            // game that shares the console.
            SetConsoleCtrlHandler(nullptr, TRUE);
        }
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};

const StandardStreams standardStreams;

}  // namespace
