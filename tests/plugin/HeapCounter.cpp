/*
 * Replaces the global operator new and delete and the C allocator with versions that count and
 * then forward to glibc. A HeapCounter only switches a flag for its own thread; the totals are
 * shared by all threads and keep growing across instances until reset. An allocation is counted
 * when the flag is on and, if a code range is set, when the call stack passes through that range.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <execinfo.h>

// glibc's own entry points. Forwarding to these instead of malloc or free keeps the replacements
// below from calling themselves and from counting one request twice.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
// This flag and the atomics are initialised at compile time, because malloc can run before any
// dynamic initialiser.
thread_local bool counting = false;
std::atomic<std::uintptr_t> callersBegin { 0 };
std::atomic<std::uintptr_t> callersEnd { 0 };
std::atomic<long> allocationCount { 0 };
std::atomic<long> freeCount { 0 };
std::atomic<std::size_t> byteCount { 0 };

// Call it only while counting is on, since it leaves the flag on after the walk. An empty range,
// the initial state, accepts every caller. The end is exclusive, and a caller more than 64 frames
// up is not seen.
bool hasCallerInRange() noexcept
{
    const auto begin = callersBegin.load(), end = callersEnd.load();
    if (begin == end)
        return true;
    // The unwinder may allocate: not counted, and not walked again.
    counting = false;
    void* frames[64];
    const int depth = backtrace (frames, 64);
    counting = true;
    for (int i = 0; i < depth; ++i)
        if (reinterpret_cast<std::uintptr_t> (frames[i]) >= begin && reinterpret_cast<std::uintptr_t> (frames[i]) < end)
            return true;
    return false;
}

// The flag is tested first, so threads that are not counting never pay for a stack walk. The
// request is counted before it is made, so a failed one counts too.
void countAllocation (std::size_t size) noexcept
{
    if (! counting || ! hasCallerInRange())
        return;
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    byteCount.fetch_add (size, std::memory_order_relaxed);
}

// Frees are not filtered by the code range, so with a range set they can outnumber the
// allocations. Freeing null does nothing and is not counted.
void countFree (void* pointer) noexcept
{
    if (counting && pointer != nullptr)
        freeCount.fetch_add (1, std::memory_order_relaxed);
}

// operator new must return a non-null pointer even for size 0, so one byte is requested then,
// while 0 bytes are counted.
void* allocate (std::size_t size)
{
    countAllocation (size);
    if (void* pointer = __libc_malloc (size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation (size);
    if (void* pointer = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return pointer;
    throw std::bad_alloc();
}

void release (void* pointer) noexcept
{
    countFree (pointer);
    __libc_free (pointer);
}
} // namespace

HeapCounter::HeapCounter() noexcept
{
    counting = true;
}
HeapCounter::~HeapCounter()
{
    counting = false;
}
long HeapCounter::allocations() noexcept
{
    return allocationCount.load();
}
long HeapCounter::frees() noexcept
{
    return freeCount.load();
}
std::size_t HeapCounter::bytes() noexcept
{
    return byteCount.load();
}

// Call it before counting starts: the first walk's own allocations would be counted, and the two
// bounds are stored one after the other.
void HeapCounter::countOnlyCallersIn (std::uintptr_t begin, std::uintptr_t end) noexcept
{
    // The first walk loads the unwinder, which allocates.
    void* frames[4];
    backtrace (frames, 4);
    callersBegin = begin;
    callersEnd = end;
}

void HeapCounter::reset() noexcept
{
    allocationCount = 0;
    freeCount = 0;
    byteCount = 0;
}

// The nothrow forms need no replacement, as the standard library's defaults call these.
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}
void operator delete (void* pointer) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}

// JUCE's containers and buffers allocate with the C allocator, so it is counted as well.
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        // The product serves the count alone; the factors are passed on separately so that glibc
        // can check them for overflow.
        countAllocation (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        // Counts as one allocation of the whole new size and no free: growing a block from 100 to
        // 150 bytes adds 150.
        countAllocation (size);
        return __libc_realloc (pointer, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        countAllocation (size);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    // Blocks from every function above may end here, since __libc_free also accepts memory from
    // __libc_memalign.
    void free (void* pointer) noexcept
    {
        countFree (pointer);
        __libc_free (pointer);
    }
}
