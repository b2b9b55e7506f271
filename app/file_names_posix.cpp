// File names on Linux and in the browser: bytes, as the system has them.
#include "app/file_names.h"

#include <unistd.h>

std::filesystem::path pathOfName(const char* name) { return std::filesystem::path(name); }

std::string nameOfPath(const std::filesystem::path& path) { return path.string(); }

int folderAccessMode() { return W_OK | X_OK; }
