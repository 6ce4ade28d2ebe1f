#pragma once
// Counts heap allocations in this process, as a heap profiler would: every call of the malloc family
// (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign, valloc, pvalloc), from any library and
// any thread, and separately the calls of operator new (which reach malloc too). The benchmarks replace
// both. Wrap the measured region: AllocScope s; ...; s.Mallocs().

#include <cstdint>

namespace benchsupport {

/// Allocations through operator new since the process started.
uint64_t AllocationCount();
/// Calls of the malloc family since the process started (operator new's included): every block any code
/// took from the C heap. False from MallocCounted when the build could not replace malloc (sanitizers).
uint64_t MallocCount();
bool MallocCounted();

struct AllocScope {
    uint64_t start = AllocationCount();
    uint64_t mallocStart = MallocCount();
    uint64_t Count() const { return AllocationCount() - start; }     ///< operator new calls in the scope
    uint64_t Mallocs() const { return MallocCount() - mallocStart; } ///< malloc-family calls in the scope
};

} // namespace benchsupport
