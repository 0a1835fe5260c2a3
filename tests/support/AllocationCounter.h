#pragma once

// Counts operator new calls made by the current thread while a ScopedAllocationCount lives.
namespace test
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    int count() const;
};
} // namespace test
