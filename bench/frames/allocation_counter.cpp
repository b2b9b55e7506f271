// The allocator's entry points, each counting on its thread and handing on
// to glibc's own (__libc_malloc and friends). Defined in the executable,
// they stand in for malloc everywhere in the process, Mesa and SDL included,
// so a frame's count covers all the work done on the game's thread; the
// renderer's own threads count apart and are not the game's allocations.
// An allocation whose caller lies in this executable's code (the game's
// code linked in, and the templates of the standard library it expands) or
// in libstdc++ (std::string's members live there) is also counted as ours;
// one asked for inside any other shared library is not.
#include "bench/frames/allocation_counter.h"

#include <link.h>

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

// The linker's marks around this executable's code.
extern "C" char __executable_start;
extern "C" char etext;

namespace {
// Initial-exec: reading it never allocates, also not on a new thread.
__thread AllocationCount counted __attribute__((tls_model("initial-exec")));

// libstdc++'s executable segment, found once before main.
const char* libstdcxxStart = nullptr;
const char* libstdcxxEnd = nullptr;

int findLibstdcxx(dl_phdr_info* info, std::size_t, void*)
{
    const char* name = info->dlpi_name;
    bool isLibstdcxx = false;
    for (const char* p = name; p && *p && !isLibstdcxx; ++p)
        isLibstdcxx = p[0] == 'l' && p[1] == 'i' && p[2] == 'b' && p[3] == 's' && p[4] == 't' && p[5] == 'd' &&
                      p[6] == 'c' && p[7] == '+' && p[8] == '+';
    if (!isLibstdcxx) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            libstdcxxStart = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
            libstdcxxEnd = libstdcxxStart + segment.p_memsz;
        }
    }
    return 1;
}

__attribute__((constructor)) void findOurCode() { dl_iterate_phdr(findLibstdcxx, nullptr); }

inline void countAllocation(const void* caller)
{
    ++counted.all;
    const char* at = static_cast<const char*>(caller);
    if ((at >= &__executable_start && at < &etext) || (at >= libstdcxxStart && at < libstdcxxEnd)) ++counted.fromOurs;
}
}  // namespace

AllocationCount allocationsOnThisThread() { return counted; }

extern "C" {
void* malloc(std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    void* block = __libc_memalign(alignment, size);
    if (!block) return 12;  // ENOMEM
    *result = block;
    return 0;
}
void free(void* block) { __libc_free(block); }
}

// operator new counts for its own caller (libLLVM inside Mesa uses it too).
// A benchmark out of memory has nothing left to measure: it stops there
// rather than throw.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    void* block = __libc_malloc(size ? size : 1);
    if (!block) std::abort();
    return block;
}
__attribute__((noinline)) void* operator new[](std::size_t size)
{
    countAllocation(__builtin_return_address(0));
    void* block = __libc_malloc(size ? size : 1);
    if (!block) std::abort();
    return block;
}
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, std::size_t) noexcept { free(block); }
void operator delete[](void* block, std::size_t) noexcept { free(block); }
