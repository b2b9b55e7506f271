/*
 * Queues lines in memory and sends them to a file in one go. openLineFile comes first, since
 * appendLine drops text while no file is open. A write failure is reported once and remembered
 * until closeLineFile returns it.
 */
#include "app/line_file.h"

#include <cerrno>
#include <cstring>

namespace {

void reportFailure(LineFile& out, int error)
{
    out.failed = true;
    std::fprintf(stderr, "vantar: cannot write the %s %s: %s\n", out.what, out.path.c_str(), std::strerror(error));
}

}  // namespace

bool openLineFile(LineFile& out, const char* path, const char* what)
{
    out = LineFile{};
    out.path = path;
    out.what = what;
    // Binary mode keeps a newline one byte on Windows.
    out.file = std::fopen(path, "wb");
    if (!out.file) {
        reportFailure(out, errno);
        return false;
    }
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
    if (!out.file) return !out.failed;
    writePendingLines(out);
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!closed && !out.failed) reportFailure(out, errno);
    return !out.failed;
}
