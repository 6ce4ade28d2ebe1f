#include "support/AllocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_mallocs{0};

inline void CountMalloc()
{
    g_mallocs.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

namespace benchsupport {
uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}
uint64_t MallocCount()
{
    return g_mallocs.load(std::memory_order_relaxed);
}
} // namespace benchsupport

// The C heap. The sanitizers bring their own malloc, which must stay in charge: there nothing is counted.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define FP_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(FP_BENCH_SANITIZED)
namespace benchsupport {
bool MallocCounted()
{
    return false;
}
} // namespace benchsupport
#else
namespace benchsupport {
bool MallocCounted()
{
    return true;
}
} // namespace benchsupport

// glibc's own allocator under its exported second names: defining malloc and friends in the executable
// replaces them for every library in the process (glibc supports this), and these do the work.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t n, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);

void* malloc(size_t size)
{
    CountMalloc();
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size)
{
    CountMalloc();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size)
{
    // realloc(p, 0) only frees; any other call may take a new block.
    if (size != 0 || !p)
        CountMalloc();
    return __libc_realloc(p, size);
}
void free(void* p)
{
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size)
{
    CountMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    CountMalloc();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size)
{
    CountMalloc();
    return __libc_valloc(size);
}
void* pvalloc(size_t size)
{
    CountMalloc();
    return __libc_pvalloc(size);
}
}
#endif

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, ((size ? size : 1) + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
