// Interposes the C library's heap, lock, wait, sleep and I/O calls in this test binary: every
// call from the program and the JUCE code linked into it comes here first, is counted while the
// calling thread is watched, and goes on to the C library.

#include "tests/support/RealtimeWatch.h"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstddef>
#include <fcntl.h>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
enum Kind { heapCall, lockCall, waitCall, sleepCall, ioCall };

// Static thread-local storage of the executable: touching it never allocates.
thread_local bool watching = false;
thread_local int counts[5] {};
thread_local const char* first = nullptr;

void note (Kind kind, const char* name)
{
    if (! watching)
        return;
    ++counts[kind];
    if (first == nullptr)
        first = name;
}

// The C library's own function of that name.
template <typename Function>
Function real (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

#define VEXOTUNE_NEXT(name) static const auto next = real<decltype (&::name)> (#name)
} // namespace

extern "C"
{
void* malloc (size_t size) { note (heapCall, "malloc"); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) { note (heapCall, "calloc"); return __libc_calloc (count, size); }
void* realloc (void* memory, size_t size) { note (heapCall, "realloc"); return __libc_realloc (memory, size); }
void free (void* memory) { if (memory != nullptr) note (heapCall, "free"); __libc_free (memory); }
void* aligned_alloc (size_t alignment, size_t size) { note (heapCall, "aligned_alloc"); return __libc_memalign (alignment, size); }
void* memalign (size_t alignment, size_t size) { note (heapCall, "memalign"); return __libc_memalign (alignment, size); }

int posix_memalign (void** result, size_t alignment, size_t size)
{
    note (heapCall, "posix_memalign");
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

int pthread_mutex_lock (pthread_mutex_t* mutex) { note (lockCall, "pthread_mutex_lock"); VEXOTUNE_NEXT (pthread_mutex_lock); return next (mutex); }
int pthread_mutex_trylock (pthread_mutex_t* mutex) { note (lockCall, "pthread_mutex_trylock"); VEXOTUNE_NEXT (pthread_mutex_trylock); return next (mutex); }
int pthread_rwlock_rdlock (pthread_rwlock_t* rw) { note (lockCall, "pthread_rwlock_rdlock"); VEXOTUNE_NEXT (pthread_rwlock_rdlock); return next (rw); }
int pthread_rwlock_wrlock (pthread_rwlock_t* rw) { note (lockCall, "pthread_rwlock_wrlock"); VEXOTUNE_NEXT (pthread_rwlock_wrlock); return next (rw); }
int pthread_spin_lock (pthread_spinlock_t* spin) { note (lockCall, "pthread_spin_lock"); VEXOTUNE_NEXT (pthread_spin_lock); return next (spin); }

int pthread_cond_wait (pthread_cond_t* cond, pthread_mutex_t* mutex) { note (waitCall, "pthread_cond_wait"); VEXOTUNE_NEXT (pthread_cond_wait); return next (cond, mutex); }
int pthread_cond_timedwait (pthread_cond_t* cond, pthread_mutex_t* mutex, const struct timespec* until)
{
    note (waitCall, "pthread_cond_timedwait");
    VEXOTUNE_NEXT (pthread_cond_timedwait);
    return next (cond, mutex, until);
}
int pthread_cond_clockwait (pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t clock, const struct timespec* until)
{
    note (waitCall, "pthread_cond_clockwait");
    VEXOTUNE_NEXT (pthread_cond_clockwait);
    return next (cond, mutex, clock, until);
}
int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* until)
{
    note (lockCall, "pthread_mutex_timedlock");
    VEXOTUNE_NEXT (pthread_mutex_timedlock);
    return next (mutex, until);
}
int sem_timedwait (sem_t* semaphore, const struct timespec* until)
{
    note (waitCall, "sem_timedwait");
    VEXOTUNE_NEXT (sem_timedwait);
    return next (semaphore, until);
}
int sem_wait (sem_t* semaphore) { note (waitCall, "sem_wait"); VEXOTUNE_NEXT (sem_wait); return next (semaphore); }
int pthread_join (pthread_t thread, void** result) { note (waitCall, "pthread_join"); VEXOTUNE_NEXT (pthread_join); return next (thread, result); }

int nanosleep (const struct timespec* duration, struct timespec* left) { note (sleepCall, "nanosleep"); VEXOTUNE_NEXT (nanosleep); return next (duration, left); }
int clock_nanosleep (clockid_t clock, int flags, const struct timespec* duration, struct timespec* left)
{
    note (sleepCall, "clock_nanosleep");
    VEXOTUNE_NEXT (clock_nanosleep);
    return next (clock, flags, duration, left);
}
int usleep (useconds_t microseconds) { note (sleepCall, "usleep"); VEXOTUNE_NEXT (usleep); return next (microseconds); }
int sched_yield() { note (sleepCall, "sched_yield"); VEXOTUNE_NEXT (sched_yield); return next(); }

ssize_t read (int fd, void* buffer, size_t size) { note (ioCall, "read"); VEXOTUNE_NEXT (read); return next (fd, buffer, size); }
ssize_t write (int fd, const void* buffer, size_t size) { note (ioCall, "write"); VEXOTUNE_NEXT (write); return next (fd, buffer, size); }
int poll (struct pollfd* fds, nfds_t count, int timeout) { note (ioCall, "poll"); VEXOTUNE_NEXT (poll); return next (fds, count, timeout); }
int select (int count, fd_set* readable, fd_set* writable, fd_set* failed, struct timeval* timeout)
{
    note (ioCall, "select");
    VEXOTUNE_NEXT (select);
    return next (count, readable, writable, failed, timeout);
}
// Streams: the C library's own calls inside them are not seen, these entry points are.
size_t fwrite (const void* data, size_t size, size_t count, FILE* stream)
{
    note (ioCall, "fwrite");
    VEXOTUNE_NEXT (fwrite);
    return next (data, size, count, stream);
}
size_t fread (void* data, size_t size, size_t count, FILE* stream)
{
    note (ioCall, "fread");
    VEXOTUNE_NEXT (fread);
    return next (data, size, count, stream);
}
int fputs (const char* text, FILE* stream) { note (ioCall, "fputs"); VEXOTUNE_NEXT (fputs); return next (text, stream); }
int puts (const char* text) { note (ioCall, "puts"); VEXOTUNE_NEXT (puts); return next (text); }
int fflush (FILE* stream) { note (ioCall, "fflush"); VEXOTUNE_NEXT (fflush); return next (stream); }
FILE* fopen (const char* path, const char* mode) { note (ioCall, "fopen"); VEXOTUNE_NEXT (fopen); return next (path, mode); }
int printf (const char* format, ...)
{
    note (ioCall, "printf");
    va_list arguments;
    va_start (arguments, format);
    const int written = vprintf (format, arguments);
    va_end (arguments);
    return written;
}
int fprintf (FILE* stream, const char* format, ...)
{
    note (ioCall, "fprintf");
    va_list arguments;
    va_start (arguments, format);
    const int written = vfprintf (stream, format, arguments);
    va_end (arguments);
    return written;
}

int open (const char* path, int flags, ...)
{
    note (ioCall, "open");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0)
    {
        va_list arguments;
        va_start (arguments, flags);
        mode = (mode_t) va_arg (arguments, int);
        va_end (arguments);
    }
    VEXOTUNE_NEXT (open);
    return next (path, flags, mode);
}
}

namespace test
{
ScopedRealtimeWatch::ScopedRealtimeWatch()
{
    for (auto& count : counts)
        count = 0;
    first = nullptr;
    watching = true;
}

ScopedRealtimeWatch::~ScopedRealtimeWatch()
{
    watching = false;
}

RealtimeEvents ScopedRealtimeWatch::events() const
{
    const bool was = watching;
    watching = false; // building the answer may allocate
    RealtimeEvents events { counts[heapCall], counts[lockCall], counts[waitCall], counts[sleepCall], counts[ioCall],
                            first != nullptr ? first : "" };
    watching = was;
    return events;
}
} // namespace test
