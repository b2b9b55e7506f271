// File names on Windows: UTF-8, which std::filesystem must be told.
#include "app/file_names.h"

#include <unistd.h>

std::filesystem::path pathOfName(const char* name)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
}

std::string nameOfPath(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

int folderAccessMode() { return W_OK; }
