// The lock on Windows: LockFileEx on one byte far past any end a journal
// reaches, so that the lock, which Windows enforces on the bytes it
// covers, never stands in the way of a reader of the lines (vantar-sim on a
// journal still being written). Windows drops it when the process ends.
#include "app/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

bool isDiskFile(int descriptor)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK;
}

bool lockFile(int descriptor)
{
    OVERLAPPED place{};
    place.Offset = 0xFFFFFFFEu;
    place.OffsetHigh = 0x7FFFFFFFu;
    return LockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0;
}

}  // namespace

std::FILE* openLockedFile(const char* path, bool create, int* error)
{
    // The C run-time's open takes the name as UTF-8, as fopen does: the
    // programs' manifest makes that the code page.
    const int descriptor =
        _open(path, _O_WRONLY | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT : 0), _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        *error = errno;
        return nullptr;
    }
    if (isDiskFile(descriptor) && !lockFile(descriptor)) {
        const DWORD reason = GetLastError();
        *error = reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING ? LockedByAnother : EACCES;
        _close(descriptor);
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) {
        *error = errno;
        _close(descriptor);
    }
    return file;
}

bool emptyLockedFile(std::FILE* file, int* error)
{
    const int descriptor = _fileno(file);
    if (!isDiskFile(descriptor)) return true;
    *error = _chsize_s(descriptor, 0);
    return *error == 0;
}
