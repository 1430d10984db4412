/*
 * Counts heap allocations by replacing the global operator new and delete family and, with glibc,
 * the C malloc family as well. Each allocation bumps a per-thread counter and a shared atomic
 * total before reaching the real allocator, and frees are never counted. ScopedAllocationCount
 * records both counters when it is constructed and reports the differences. Under AddressSanitizer
 * or ThreadSanitizer nothing is replaced, and isSupported() reports false.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  // The __has_feature test covers Clang, and the __SANITIZE_ macros below cover GCC.
  #define QUORREL_UNDER_SANITIZER 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUORREL_UNDER_SANITIZER 1
#endif

#if ! defined(QUORREL_UNDER_SANITIZER)
 #define QUORREL_COUNTING_ALLOCATOR 1
 // glibc lets the executable interpose the C allocator and still reach the real one through
 // its __libc_ entry points, so HeapBlock and other malloc users are counted too.
 #if defined(__GLIBC__)
  #define QUORREL_COUNT_MALLOC_FAMILY 1
  #include <cerrno>
 #endif
#endif

namespace
{
// Plain constant-initialised thread-locals: reading them never allocates, even inside malloc.
thread_local long long threadAllocations = 0;
// This is only a running total and no other memory is published through it, so relaxed operations
// are enough.
std::atomic<long long> allAllocations { 0 };
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : threadStart (threadAllocations),
      globalStart (allAllocations.load (std::memory_order_relaxed))
{
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept = default;

long long ScopedAllocationCount::allocations() const noexcept
{
    // This reads the calling thread's counter, so the result means something only on the
    // constructing thread. For example, 10 allocations at construction and 13 now give 3.
    return threadAllocations - threadStart;
}

long long ScopedAllocationCount::allocationsOnAllThreads() const noexcept
{
    // Other threads' allocations made during the scope are included.
    return allAllocations.load (std::memory_order_relaxed) - globalStart;
}

#if QUORREL_COUNTING_ALLOCATOR

bool ScopedAllocationCount::isSupported() noexcept { return true; }

namespace
{
void noteAllocation() noexcept
{
    ++threadAllocations;
    allAllocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

 #if QUORREL_COUNT_MALLOC_FAMILY

extern "C"
{
// These are glibc's own entry points, and calling them reaches the real allocator without going
// back through the interposed functions below.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    // Calling malloc here instead would recurse forever.
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* ptr, std::size_t size) noexcept
{
    // Every call counts as one allocation, whether it grows, shrinks or starts from a null
    // pointer.
    noteAllocation();
    return __libc_realloc (ptr, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    // aligned_alloc is served by memalign because glibc exports no __libc_ form of it.
    return __libc_memalign (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    // Alignments that are not a power of two, or not a multiple of the pointer size, are refused
    // before anything is counted. For example, 24 fails because 24 & 23 is 16. In that case
    // *result is left untouched.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    noteAllocation();

    if (auto* p = __libc_memalign (alignment, size))
    {
        *result = p;
        return 0;
    }

    return ENOMEM;
}

void free (void* ptr) noexcept
{
    // Frees are never counted, so the counters only grow.
    __libc_free (ptr);
}
}

bool ScopedAllocationCount::mallocFamilyCounted() noexcept { return true; }

namespace
{
// operator new goes straight to __libc_malloc, so each new counts once and not a second time
// through the interposed malloc.
void* rawAllocate (std::size_t size) noexcept { return __libc_malloc (size); }
void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept { return __libc_memalign (alignment, size); }
void rawFree (void* ptr) noexcept { __libc_free (ptr); }
void rawFreeAligned (void* ptr) noexcept { __libc_free (ptr); }
} // namespace

 #else

bool ScopedAllocationCount::mallocFamilyCounted() noexcept { return false; }

namespace
{
// Without glibc the C allocator is not replaced, so std::malloc here is not counted a second time.
void* rawAllocate (std::size_t size) noexcept { return std::malloc (size); }
void rawFree (void* ptr) noexcept { std::free (ptr); }

  #if defined(_WIN32)
void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept { return _aligned_malloc (size, alignment); }
void rawFreeAligned (void* ptr) noexcept { _aligned_free (ptr); }
  #else
void* rawAllocateAligned (std::size_t size, std::size_t alignment) noexcept
{
    void* p = nullptr;
    // posix_memalign needs at least pointer alignment. For example, a request for 4 on a 64-bit
    // target is raised to 8.
    return posix_memalign (&p, alignment < sizeof (void*) ? sizeof (void*) : alignment, size) == 0 ? p : nullptr;
}
void rawFreeAligned (void* ptr) noexcept { std::free (ptr); }
  #endif
} // namespace

 #endif

namespace
{
void* allocateOrNull (std::size_t size) noexcept
{
    noteAllocation();
    // A zero size is raised to 1 so that new of zero bytes still returns a distinct non-null
    // pointer.
    return rawAllocate (size != 0 ? size : 1);
}

void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    return rawAllocateAligned (size != 0 ? size : 1, static_cast<std::size_t> (alignment));
}

void* allocate (std::size_t size)
{
    if (auto* p = allocateOrNull (size))
        return p;

    // The throwing forms turn a null result into std::bad_alloc, while the nothrow forms above
    // return null.
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAlignedOrNull (size, alignment))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, alignment); }

// Aligned forms free through rawFreeAligned, because blocks from _aligned_malloc on Windows must
// be released with _aligned_free.
void operator delete (void* ptr) noexcept { rawFree (ptr); }
void operator delete[] (void* ptr) noexcept { rawFree (ptr); }
void operator delete (void* ptr, std::size_t) noexcept { rawFree (ptr); }
void operator delete[] (void* ptr, std::size_t) noexcept { rawFree (ptr); }
void operator delete (void* ptr, const std::nothrow_t&) noexcept { rawFree (ptr); }
void operator delete[] (void* ptr, const std::nothrow_t&) noexcept { rawFree (ptr); }
void operator delete (void* ptr, std::align_val_t) noexcept { rawFreeAligned (ptr); }
void operator delete[] (void* ptr, std::align_val_t) noexcept { rawFreeAligned (ptr); }
void operator delete (void* ptr, std::size_t, std::align_val_t) noexcept { rawFreeAligned (ptr); }
void operator delete[] (void* ptr, std::size_t, std::align_val_t) noexcept { rawFreeAligned (ptr); }
void operator delete (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { rawFreeAligned (ptr); }
void operator delete[] (void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { rawFreeAligned (ptr); }

#else

// In sanitizer builds the counters never move, so tests must check isSupported() and skip instead
// of passing on zero.
bool ScopedAllocationCount::isSupported() noexcept { return false; }
bool ScopedAllocationCount::mallocFamilyCounted() noexcept { return false; }

#endif
