#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "AllocationCounter.h"

namespace
{
// Keeps the optimiser from eliding an allocation that is freed right away.
void* volatile escapedPointer = nullptr;

template <typename T>
T* escape (T* ptr)
{
    escapedPointer = ptr;
    return ptr;
}

// Every zero-allocation test below is worthless if the counter itself misses allocations.
TEST (AllocationCounter, SeesAllocationsOfThisThreadOnly)
{
    if (! ScopedAllocationCount::isSupported())
        GTEST_SKIP() << "sanitizer build: the allocator is not replaced";

    ScopedAllocationCount outer;
    {
        ScopedAllocationCount inner;
        auto owned = std::make_unique<int> (1);
        auto array = std::make_unique<double[]> (64);
        EXPECT_EQ (inner.allocations(), 2);
    }

    if (ScopedAllocationCount::mallocFamilyCounted())
    {
        ScopedAllocationCount scope;
        std::free (escape (std::malloc (16)));
        std::free (escape (std::calloc (4, 4)));
        EXPECT_EQ (scope.allocations(), 2);
    }

    std::atomic<bool> go { false };
    std::thread worker ([&go]
    {
        while (! go.load())
            std::this_thread::yield();

        delete escape (new long (3));
    });

    ScopedAllocationCount scope;
    go = true;
    worker.join();
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_GE (scope.allocationsOnAllThreads(), 1);
}
} // namespace
