// A start on Linux: the working folder as it is, the unreadable data told
// on standard error alone, where a terminal or the desktop's log keeps it.
#include "app/desktop_start.h"

void enterDataFolder() {}

void (*const showUnreadableData)(const char* lines) = nullptr;
