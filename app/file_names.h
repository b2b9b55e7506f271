// A file name from the command line as std::filesystem and the C library
// take it, the one difference between the systems in app/file_paths.cpp.
// File names are UTF-8 everywhere (the Windows programs' manifest makes
// them so for the C library's calls), but std::filesystem takes a narrow
// name on Windows in another encoding unless told it is UTF-8. Twins:
// file_names_posix.cpp, file_names_windows.cpp.
#pragma once
#include <filesystem>
#include <string>

std::filesystem::path pathOfName(const char* name);
std::string nameOfPath(const std::filesystem::path& path);
// The access() mode that asks whether a new file can be made in a folder:
// writing it and passing through it; the Windows C library knows only the
// first and refuses X_OK.
int folderAccessMode();
