#include "app/file_paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Making a file in a folder takes writing it and passing through it; the
// Windows C library knows only the first and refuses X_OK.
#ifdef _WIN32
constexpr int FolderAccess = W_OK;
#else
constexpr int FolderAccess = W_OK | X_OK;
#endif

// File names are UTF-8 on both systems (the Windows programs' manifest
// makes them so, for the C library's calls); std::filesystem takes a narrow
// name on Windows in another encoding unless told it is UTF-8.
fs::path pathOf(const char* name)
{
#ifdef _WIN32
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
#else
    return fs::path(name);
#endif
}

std::string nameOf(const fs::path& path)
{
#ifdef _WIN32
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string();
#endif
}

bool isFolder(const char* path)
{
    std::error_code error;
    return fs::is_directory(pathOf(path), error);
}

}  // namespace

bool sameFile(const char* first, const char* second)
{
    std::error_code error;
    const bool same = fs::equivalent(pathOf(first), pathOf(second), error);
    if (!error) return same;
    // Neither exists: the same folder and the same name would be one file.
    std::error_code firstError;
    std::error_code secondError;
    const fs::path firstPlace = fs::weakly_canonical(pathOf(first), firstError);
    const fs::path secondPlace = fs::weakly_canonical(pathOf(second), secondError);
    return !firstError && !secondError && firstPlace == secondPlace;
}

int writeProblem(const char* path)
{
    if (isFolder(path)) return EISDIR;
    if (access(path, F_OK) == 0) return access(path, W_OK) == 0 ? 0 : errno;
    if (errno != ENOENT) return errno;
    // Not there yet: its folder must take a new file.
    fs::path folder = pathOf(path).parent_path();
    if (folder.empty()) folder = ".";
    if (access(nameOf(folder).c_str(), FolderAccess) == 0) return 0;
    return errno;
}

int readProblem(const char* path) { return isFolder(path) ? EISDIR : 0; }
