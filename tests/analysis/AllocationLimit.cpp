/*
 * Replaces the global operator new and delete so that a test can make large requests fail. The
 * object only sets two atomics that operator new reads; while the limit is unlimited, requests go
 * straight to malloc unrecorded.
 */
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();
std::atomic<std::size_t> limit { unlimited };
std::atomic<std::size_t> largest { 0 };

void note (std::size_t size) noexcept
{
    auto seen = largest.load (std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once another thread has stored a size at
    // least as large.
    while (size > seen && ! largest.compare_exchange_weak (seen, size, std::memory_order_relaxed))
    {
    }
}
} // namespace

AllocationLimit::AllocationLimit (std::size_t bytes)
{
    largest = 0;
    limit = bytes;
}

AllocationLimit::~AllocationLimit()
{
    limit = unlimited;
}

std::size_t AllocationLimit::largestRequest() const noexcept
{
    return largest.load();
}

// The library's other forms of new (array, nothrow) come here too.
void* operator new (std::size_t size)
{
    if (limit.load (std::memory_order_relaxed) != unlimited)
    {
        // Noted before the check, so that refused requests count too.
        note (size);
        if (size > limit.load (std::memory_order_relaxed))
            throw std::bad_alloc();
    }
    // malloc (0) may return null, which would look like failure.
    if (void* memory = std::malloc (size > 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
