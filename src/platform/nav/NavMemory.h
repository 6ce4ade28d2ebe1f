#pragma once
// Internal to platform/nav (not for other folders): the allocators Recast and Detour run on. Detour's heap
// blocks are counted so that benchmarks can prove the crowd update allocates nothing; Recast's scratch
// during a bake comes from a bump arena that keeps its memory between bakes, so baking does not churn
// the heap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::navdetail {

/// Installs the counting and arena-aware allocators into Recast and Detour (once per process).
void InstallAllocators();
/// Heap blocks Recast and Detour have taken from the system since the process started.
uint64_t LibraryAllocationCount();

/// A bump allocator for one bake's Recast scratch: frees are no-ops, Reset forgets everything and keeps
/// the memory (merged into one block, so the next bake of the same size touches the heap not at all).
class BakeArena {
public:
    explicit BakeArena(size_t initialBytes = size_t(1) << 20);
    ~BakeArena();
    BakeArena(const BakeArena&) = delete;
    BakeArena& operator=(const BakeArena&) = delete;

    void* Allocate(size_t bytes); ///< 16-byte aligned; never null (grows)
    bool Owns(const void* p) const;
    void Reset();
    size_t Capacity() const; ///< [Units: bytes] reserved memory
    size_t Used() const;     ///< [Units: bytes] handed out since the last Reset

private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        size_t size = 0;
        size_t used = 0;
    };
    std::vector<Block> _blocks;
};

/// Routes Recast's allocations on this thread into `arena` for the scope's lifetime. Every Recast object
/// made inside the scope must be freed (or abandoned) before the scope ends.
class ScopedBakeArena {
public:
    explicit ScopedBakeArena(BakeArena& arena);
    ~ScopedBakeArena();
    ScopedBakeArena(const ScopedBakeArena&) = delete;
    ScopedBakeArena& operator=(const ScopedBakeArena&) = delete;

private:
    BakeArena* _previous;
};

} // namespace platform::navdetail
