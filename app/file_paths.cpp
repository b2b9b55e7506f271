#include "app/file_paths.h"

#include <cerrno>
#include <filesystem>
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

bool isFolder(const char* path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

bool sameFile(const char* first, const char* second)
{
    std::error_code error;
    const bool same = fs::equivalent(first, second, error);
    if (!error) return same;
    // Neither exists: the same folder and the same name would be one file.
    std::error_code firstError;
    std::error_code secondError;
    const fs::path firstPlace = fs::weakly_canonical(first, firstError);
    const fs::path secondPlace = fs::weakly_canonical(second, secondError);
    return !firstError && !secondError && firstPlace == secondPlace;
}

int writeProblem(const char* path)
{
    if (isFolder(path)) return EISDIR;
    if (access(path, F_OK) == 0) return access(path, W_OK) == 0 ? 0 : errno;
    if (errno != ENOENT) return errno;
    // Not there yet: its folder must take a new file.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (access(folder.string().c_str(), FolderAccess) == 0) return 0;
    return errno;
}

int readProblem(const char* path) { return isFolder(path) ? EISDIR : 0; }
