#pragma once

/**
    Counts heap allocations made while a ScopedAllocationCount is alive.

    The realtime test binary replaces the global operator new family (plain, sized, aligned and
    nothrow forms) and, with glibc, the malloc family too, so allocations that bypass operator
    new (juce::HeapBlock, std::malloc) are seen as well; see mallocFamilyCounted().

    Scopes nest and are per thread: allocations() reports only what the constructing thread
    allocated since the scope began; allocationsOnAllThreads() reports every thread's.

    In sanitizer builds the sanitizer owns the allocator, nothing is replaced and isSupported()
    is false: tests should GTEST_SKIP() then rather than pass on a count of zero.
*/
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    /** Allocations made by the constructing thread since construction. */
    [[nodiscard]] long long allocations() const noexcept;

    /** Allocations made by any thread since construction. */
    [[nodiscard]] long long allocationsOnAllThreads() const noexcept;

    /** True when the counting allocator is linked in and active. */
    [[nodiscard]] static bool isSupported() noexcept;

    /** True when malloc, calloc, realloc and the aligned C allocators are counted as well. */
    [[nodiscard]] static bool mallocFamilyCounted() noexcept;

private:
    long long threadStart;
    long long globalStart;
};
