#pragma once

#include <time.h>

// CPU time of the calling thread: unlike a wall clock, it leaves out the time other processes
// take the core away, which on a busy machine is most of the spread.
inline double threadCpuSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// CPU time (user + system) of the X server the bench draws to, or a negative number when it
// cannot be found: the process named Xvfb or Xorg whose command line names our display. A real X
// server pays for every pixel we send, so its time belongs to the editor's cost.
double xServerCpuSeconds();
