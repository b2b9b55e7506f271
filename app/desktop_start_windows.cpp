// A start on Windows: a game started from a console in another folder, or
// by a shortcut without a working folder, reads its data beside
// vantar.exe all the same; and since no one sees a windowed program's
// standard error, the data files it lacks are named in a box as well.
#include "app/desktop_start.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/file_names.h"
#include "platform/window_system.h"

namespace {

void showInBox(const char* lines)
{
    const std::string text =
        std::string("VANTAR could not read some of its files and goes on without them:\n\n") + lines;
    messageBox(text.c_str(), "VANTAR", MB_OK | MB_ICONERROR);
}

}  // namespace

void enterDataFolder()
{
    // The C run-time's copy of the program's full name, in UTF-8 as every
    // narrow name is here (the manifest's code page).
    const char* program = _pgmptr;
    if (!program || !*program) return;
    std::error_code error;
    std::filesystem::current_path(pathOfName(program).parent_path(), error);
}

void (*const showUnreadableData)(const char* lines) = showInBox;
