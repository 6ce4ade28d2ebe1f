/*
 * Rounds requests up to multiples of 64 bytes and serves them from per-thread free lists, using
 * the heap on a miss or above 4096 bytes.
 */
#include "platform/core/BlockPool.h"

#include <new>

namespace platform {

namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 64; // up to 4 KiB
struct FreeBlock {
    FreeBlock* next;
};
thread_local FreeBlock* g_free[kClasses] = {};
thread_local std::size_t g_heap = 0;

std::size_t ClassOf(std::size_t size)
{
    // Sizes 1 to 64 give class 0, 65 gives 1 and 4096 gives 63; zero would wrap around, so callers
    // raise it to 1 first.
    return (size + kClassSize - 1) / kClassSize - 1;
}
} // namespace

void* BlockPool::Allocate(std::size_t size)
{
    if (size == 0)
        size = 1;
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ++g_heap;
        return ::operator new(size);
    }
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    ++g_heap;
    return ::operator new((c + 1) * kClassSize);
}

void BlockPool::Free(void* p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size == 0)
        size = 1;
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    // The link overwrites the freed block's own first bytes.
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

std::size_t BlockPool::HeapAllocations()
{
    return g_heap;
}

} // namespace platform
