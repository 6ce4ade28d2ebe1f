#pragma once
// Free lists of fixed-size blocks for small, short-lived engine allocations (routine frames). Blocks are
// kept for reuse and never returned to the system, so steady state allocates nothing. One set of free lists
// per thread.

#include <cstddef>

namespace platform {

struct BlockPool {
    /// A block of at least `size` bytes; sizes above the largest class go to the heap.
    static void* Allocate(std::size_t size);
    /// Returns a block from Allocate with the same size.
    static void Free(void* p, std::size_t size) noexcept;
    /// Heap allocations made by Allocate so far (misses of the free lists); for benchmarks.
    static std::size_t HeapAllocations();
};

} // namespace platform
