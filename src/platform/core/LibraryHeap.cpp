/*
 * Serves each request from a per-class free list, from a new system block of that class size, or
 * straight from malloc when the block is too large or too strictly aligned. A header just below
 * the returned pointer records the raw address and the class, so Free and the destructor need only
 * that pointer. One mutex guards the lists and the counters; Allocate and Free call the system
 * allocator outside it.
 */
#include "platform/core/LibraryHeap.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr std::size_t kHeader = 16; ///< [Units: bytes] before every block; keeps 16-byte alignment
constexpr uint32_t kDirect = 0xffffffffu;

/// Sits just before the block handed out.
struct Header {
    void* raw;    ///< what the system returned (direct blocks)
    uint32_t cls; ///< size class, or kDirect
    uint32_t unused;
};
static_assert(sizeof(Header) <= kHeader);

int FloorLog2(std::size_t v)
{
    // v must not be zero, for which the builtin is undefined; ClassOf passes at least 256.
    return 63 - __builtin_clzll(static_cast<unsigned long long>(v));
}

/// The class of a block of `size` bytes (> 0) and the size it holds.
int ClassOf(std::size_t size, std::size_t& classSize)
{
    // Sizes 1 to 16 give class 0, 17 to 32 give class 1.
    if (size <= 256) {
        const int c = static_cast<int>((size + 15) / 16) - 1;
        classSize = static_cast<std::size_t>(c + 1) * 16;
        return c;
    }
    // Working on size - 1 keeps an exact boundary in its own class: 512 gives k = 8, sub = 3,
    // class 19 of 512 bytes, while 513 gives class 20 of 640.
    const std::size_t s = size - 1;
    const int k = FloorLog2(s);
    const std::size_t sub = (s >> (k - 2)) & 3;
    classSize = (4 + sub + 1) << (k - 2);
    return 16 + (k - 8) * 4 + static_cast<int>(sub);
}

Header* HeaderOf(void* p)
{
    return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
}

} // namespace

LibraryHeap::~LibraryHeap()
{
    for (FreeBlock*& head : _free)
        while (FreeBlock* b = head) {
            // The link lives inside the block, so it is read before the block is freed.
            head = b->next;
            std::free(HeaderOf(b)->raw);
        }
}

void* LibraryHeap::Allocate(std::size_t size, std::size_t alignment)
{
    if (size == 0)
        size = 1;
    if (alignment > kHeader || size > kLargestClass) {
        // Rare: straight from the system, with room to align and for the header.
        const std::size_t align = alignment > kHeader ? alignment : kHeader;
        void* raw = std::malloc(size + align + kHeader);
        if (!raw)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw) + kHeader;
        // Rounding up moves the pointer by at most align - 1 bytes, which the extra room covers,
        // and starting past kHeader leaves space for the header below it.
        void* p = reinterpret_cast<void*>((start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1));
        Header* h = HeaderOf(p);
        h->raw = raw;
        h->cls = kDirect;
        std::lock_guard<std::mutex> lock(_mutex);
        ++_systemAllocations;
        return p;
    }
    std::size_t classSize = 0;
    const int c = ClassOf(size, classSize);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (FreeBlock* b = _free[c]) {
            _free[c] = b->next;
            return b;
        }
        ++_systemAllocations;
        _reserved += classSize + kHeader;
    }
    void* raw = std::aligned_alloc(kHeader, classSize + kHeader);
    if (!raw) {
        std::lock_guard<std::mutex> lock(_mutex);
        _reserved -= classSize + kHeader;
        return nullptr;
    }
    void* p = static_cast<char*>(raw) + kHeader;
    Header* h = HeaderOf(p);
    h->raw = raw;
    h->cls = static_cast<uint32_t>(c);
    return p;
}

void LibraryHeap::Free(void* p) noexcept
{
    if (!p)
        return;
    Header* h = HeaderOf(p);
    if (h->cls == kDirect) {
        std::free(h->raw);
        return;
    }
    // The link overwrites the caller's bytes, not the header, so a reused block still carries its
    // class and raw address.
    auto* b = static_cast<FreeBlock*>(p);
    std::lock_guard<std::mutex> lock(_mutex);
    b->next = _free[h->cls];
    _free[h->cls] = b;
}

uint64_t LibraryHeap::SystemAllocations() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _systemAllocations;
}

std::size_t LibraryHeap::ReservedBytes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _reserved;
}

} // namespace platform
