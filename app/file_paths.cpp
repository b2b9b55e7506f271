/*
 * Answers questions about files named on the command line by querying the file system, without
 * opening or creating any. Results are plain values: an errno number, false, or the name unchanged
 * when it cannot be made absolute.
 */
#include "app/file_paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/file_names.h"

namespace fs = std::filesystem;

namespace {

bool isFolder(const char* path)
{
    std::error_code error;
    return fs::is_directory(pathOfName(path), error);
}

}  // namespace

bool sameFile(const char* first, const char* second)
{
    std::error_code error;
    const bool same = fs::equivalent(pathOfName(first), pathOfName(second), error);
    if (!error) return same;
    // Neither exists: the same folder and the same name would be one file.
    std::error_code firstError;
    std::error_code secondError;
    const fs::path firstPlace = fs::weakly_canonical(pathOfName(first), firstError);
    const fs::path secondPlace = fs::weakly_canonical(pathOfName(second), secondError);
    return !firstError && !secondError && firstPlace == secondPlace;
}

int writeProblem(const char* path)
{
    if (isFolder(path)) return EISDIR;
    if (access(path, F_OK) == 0) return access(path, W_OK) == 0 ? 0 : errno;
    // Still the errno of the F_OK check: ENOENT goes on to ask the folder, while another reason,
    // such as EACCES on the way to the file, is the answer itself.
    if (errno != ENOENT) return errno;
    // Not there yet: its folder must take a new file.
    fs::path folder = pathOfName(path).parent_path();
    // A bare name such as match.txt has no parent part; the working folder stands for it.
    if (folder.empty()) folder = ".";
    if (access(nameOfPath(folder).c_str(), folderAccessMode()) == 0) return 0;
    return errno;
}

int readProblem(const char* path) { return isFolder(path) ? EISDIR : 0; }

std::string absoluteName(const char* path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(pathOfName(path), error);
    return error ? std::string(path) : nameOfPath(absolute);
}
