// Counts the heap allocations made on the calling thread: malloc, calloc,
// realloc, the aligned forms and every operator new end up in the counter.
// Linked only into benchmarks (allocation_counter.cpp replaces the
// allocator's entry points for the whole process).
#pragma once

struct AllocationCount {
    unsigned long long all;       // every allocation on this thread
    unsigned long long fromOurs;  // those asked for by this executable's own code
};

// Allocations made on this thread since it began.
AllocationCount allocationsOnThisThread();
