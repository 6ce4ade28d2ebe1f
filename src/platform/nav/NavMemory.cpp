#include "NavMemory.h"

#include <DetourAlloc.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace platform::navdetail {

namespace {

std::atomic<uint64_t> g_libraryAllocations{0};
thread_local BakeArena* t_arena = nullptr;

void* RecastAlloc(size_t size, rcAllocHint /*hint*/)
{
    if (t_arena)
        return t_arena->Allocate(size);
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void RecastFree(void* p)
{
    if (!p)
        return;
    if (t_arena && t_arena->Owns(p))
        return; // arena memory goes back all at once at the next Reset
    std::free(p);
}

void* DetourAlloc(size_t size, dtAllocHint hint)
{
    // Building tile data inside a bake takes temporary buffers; the arena serves those too.
    if (t_arena && hint == DT_ALLOC_TEMP)
        return t_arena->Allocate(size);
    g_libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void DetourFree(void* p)
{
    if (!p)
        return;
    if (t_arena && t_arena->Owns(p))
        return;
    std::free(p);
}

constexpr size_t kAlign = 16;
size_t AlignUp(size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

} // namespace

void InstallAllocators()
{
    static const bool installed = [] {
        rcAllocSetCustom(&RecastAlloc, &RecastFree);
        dtAllocSetCustom(&DetourAlloc, &DetourFree);
        return true;
    }();
    (void)installed;
}

uint64_t LibraryAllocationCount()
{
    return g_libraryAllocations.load(std::memory_order_relaxed);
}

BakeArena::BakeArena(size_t initialBytes)
{
    Block b;
    b.size = AlignUp(initialBytes);
    b.data.reset(new std::byte[b.size]);
    _blocks.push_back(std::move(b));
}

BakeArena::~BakeArena()
{
    if (t_arena == this)
        t_arena = nullptr;
}

void* BakeArena::Allocate(size_t bytes)
{
    bytes = AlignUp(bytes == 0 ? 1 : bytes);
    Block& last = _blocks.back();
    // new[] of std::byte is aligned for any fundamental type (16 on this ABI), and every size is a
    // multiple of 16, so offsets stay aligned.
    if (last.size - last.used >= bytes) {
        void* p = last.data.get() + last.used;
        last.used += bytes;
        return p;
    }
    Block b;
    b.size = AlignUp(std::max(bytes, last.size));
    b.data.reset(new std::byte[b.size]);
    b.used = bytes;
    void* p = b.data.get();
    _blocks.push_back(std::move(b));
    return p;
}

bool BakeArena::Owns(const void* p) const
{
    auto* q = static_cast<const std::byte*>(p);
    for (const Block& b : _blocks)
        if (q >= b.data.get() && q < b.data.get() + b.size)
            return true;
    return false;
}

void BakeArena::Reset()
{
    if (_blocks.size() > 1) {
        // The last bake needed more than one block: keep one block as large as all of them together.
        size_t total = 0;
        for (const Block& b : _blocks)
            total += b.size;
        _blocks.clear();
        Block b;
        b.size = total;
        b.data.reset(new std::byte[b.size]);
        _blocks.push_back(std::move(b));
    }
    _blocks.back().used = 0;
}

size_t BakeArena::Capacity() const
{
    size_t total = 0;
    for (const Block& b : _blocks)
        total += b.size;
    return total;
}

size_t BakeArena::Used() const
{
    size_t total = 0;
    for (const Block& b : _blocks)
        total += b.used;
    return total;
}

ScopedBakeArena::ScopedBakeArena(BakeArena& arena) : _previous(t_arena)
{
    InstallAllocators();
    t_arena = &arena;
}

ScopedBakeArena::~ScopedBakeArena()
{
    t_arena = _previous;
}

} // namespace platform::navdetail
