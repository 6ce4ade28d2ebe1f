#pragma once
// A heap for the third-party libraries' allocator hooks (Bullet, Detour): blocks of any size in size
// classes, kept on free lists when freed and never returned to the system, so a library that keeps freeing
// and taking the same sizes (a broadphase inserting and removing proxies) stops touching the C heap once it
// has reached its working size. Safe to use from several threads (one lock).

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace platform {

class LibraryHeap {
public:
    LibraryHeap() = default;
    /// Gives the free blocks back to the system. Make the libraries' heaps for the life of the process
    /// and never destroy them: their last frees may come from static destructors.
    ~LibraryHeap();
    LibraryHeap(const LibraryHeap&) = delete;
    LibraryHeap& operator=(const LibraryHeap&) = delete;

    /// A block of at least `size` bytes aligned to `alignment` (a power of two); null only when the system
    /// is out of memory. Blocks above the largest class, or aligned to more than 16 bytes, come from the
    /// system each time.
    void* Allocate(std::size_t size, std::size_t alignment = 16);
    /// Returns a block from Allocate (null is ignored).
    void Free(void* p) noexcept;

    uint64_t SystemAllocations() const; ///< blocks taken from the system so far (misses of the free lists)
    std::size_t ReservedBytes() const;  ///< [Units: bytes] held in classed blocks, in use or free

    static constexpr std::size_t kLargestClass = std::size_t(1) << 24; ///< [Units: bytes] 16 MiB

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // 16-byte steps up to 256 bytes, then four classes per power of two (at most a quarter wasted).
    static constexpr int kClasses = 16 + 4 * 16;

    mutable std::mutex _mutex;
    FreeBlock* _free[kClasses] = {};
    uint64_t _systemAllocations = 0;
    std::size_t _reserved = 0;
};

} // namespace platform
