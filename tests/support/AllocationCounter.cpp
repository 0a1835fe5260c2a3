/*
 * Replaces the program's global operator new and delete with versions over malloc and free, so
 * allocations funnel through one function that counts them per thread while a scope has counting
 * on.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc (0) may return null, which would be taken for exhaustion here, so zero bytes become
    // one.
    if (void* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }

namespace test
{
ScopedAllocationCount::ScopedAllocationCount()
{
    // Scopes on one thread share this count: a nested one restarts it, and its end stops counting
    // for the outer one too.
    allocations = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = false;
}

int ScopedAllocationCount::count() const
{
    return allocations;
}
} // namespace test
