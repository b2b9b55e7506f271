// What a start of the game does differently on each desktop. Twins:
// desktop_start_none.cpp (Linux), desktop_start_windows.cpp.
#pragma once

// Once the command line's files are known, before the screen-mode prompt:
// the working folder the game reads ./data/ from. On Linux the one it was
// started in (the installed command starts it in its data folder); on
// Windows the executable's own, wherever the game was started from.
void enterDataFolder();
// Shows the lines that name the data files a start could not read, where
// standard error alone would go unseen (setUnreadableDataListener); null
// where it is enough.
extern void (*const showUnreadableData)(const char* lines);
