// The lock on Linux and in the browser: flock on the open file, which the
// system drops when the last descriptor of it closes, the process's end
// included.
#include "app/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isRegular(int descriptor)
{
    struct stat status {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

std::FILE* openLockedFile(const char* path, bool create, int* error)
{
    const int descriptor = open(path, O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (descriptor < 0) {
        *error = errno;
        return nullptr;
    }
    if (isRegular(descriptor) && flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *error = errno == EWOULDBLOCK ? LockedByAnother : errno;
        close(descriptor);
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        *error = errno;
        close(descriptor);
    }
    return file;
}

bool emptyLockedFile(std::FILE* file, int* error)
{
    const int descriptor = fileno(file);
    if (!isRegular(descriptor) || ftruncate(descriptor, 0) == 0) return true;
    *error = errno;
    return false;
}
