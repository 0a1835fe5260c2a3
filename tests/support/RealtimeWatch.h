#pragma once

#include <string>

namespace test
{
// What the current thread did, while a ScopedRealtimeWatch lived, that an audio thread must
// never do: heap calls, locks, waits, sleeps and file or socket I/O.
struct RealtimeEvents
{
    int heap = 0, locks = 0, waits = 0, sleeps = 0, io = 0;
    std::string first; // the first call seen, e.g. "malloc"

    int total() const { return heap + locks + waits + sleeps + io; }
};

// Watches the calls of the thread that creates it (the C library's, intercepted in this test
// binary; code inlined into the caller, such as an uncontended atomic, is not seen).
class ScopedRealtimeWatch
{
public:
    ScopedRealtimeWatch();
    ~ScopedRealtimeWatch();

    RealtimeEvents events() const;

    ScopedRealtimeWatch (const ScopedRealtimeWatch&) = delete;
    ScopedRealtimeWatch& operator= (const ScopedRealtimeWatch&) = delete;
};
} // namespace test
