#include "app/line_file.h"

#include <cerrno>
#include <cstring>

#include "app/file_lock.h"
#include "app/file_paths.h"

namespace {

void reportFailure(LineFile& out, int error)
{
    out.failed = true;
    if (error == LockedByAnother)
        std::fprintf(stderr, "vantar: the %s %s is already being written by another vantar\n", out.what,
                     out.path.c_str());
    else std::fprintf(stderr, "vantar: cannot write the %s %s: %s\n", out.what, out.path.c_str(), std::strerror(error));
}

}  // namespace

bool claimLineFile(LineFile& out, const char* path, const char* what)
{
    out = LineFile{};
    out.path = path;
    out.what = what;
    out.openPath = absoluteName(path);
    int error = 0;
    out.claimed = openLockedFile(out.openPath.c_str(), false, &error);
    // A file not made yet is locked when it is made: of two games that both
    // found it missing, the first to make it writes it.
    if (out.claimed || error == ENOENT) return true;
    reportFailure(out, error);
    return false;
}

bool openLineFile(LineFile& out)
{
    int error = 0;
    std::FILE* file = out.claimed ? out.claimed : openLockedFile(out.openPath.c_str(), true, &error);
    out.claimed = nullptr;
    if (file && !emptyLockedFile(file, &error)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        reportFailure(out, error);
        return false;
    }
    out.file = file;
    // Without a buffer of its own each tick's lines go to the file in one
    // write.
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    return true;
}

void appendLine(LineFile& out, const char* text, int length)
{
    if (out.file && length > 0) out.pending.append(text, static_cast<std::size_t>(length));
}

void writePendingLines(LineFile& out)
{
    if (!out.file || out.pending.empty()) return;
    // After a failure nothing more is written, yet the queue is still emptied so that it cannot
    // grow.
    if (!out.failed && std::fwrite(out.pending.data(), 1, out.pending.size(), out.file) != out.pending.size())
        reportFailure(out, errno);
    out.pending.clear();
}

bool closeLineFile(LineFile& out)
{
    if (out.claimed) std::fclose(out.claimed);
    out.claimed = nullptr;
    if (!out.file) return !out.failed;
    writePendingLines(out);
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!closed && !out.failed) reportFailure(out, errno);
    return !out.failed;
}
