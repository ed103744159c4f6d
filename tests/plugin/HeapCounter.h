#pragma once

#include <cstddef>
#include <cstdint>

/** Counts heap allocations and frees made on the calling thread while an instance exists.
    Linking HeapCounter.cpp replaces the global operator new and delete and the C allocator. */
class HeapCounter
{
public:
    /** Starts counting on this thread. */
    HeapCounter() noexcept;

    /** Stops counting on this thread. */
    ~HeapCounter();

    HeapCounter (const HeapCounter&) = delete;
    HeapCounter& operator= (const HeapCounter&) = delete;

    /** Allocations counted so far, on every thread. */
    static long allocations() noexcept;

    /** Frees counted so far, on every thread. */
    static long frees() noexcept;

    /** Bytes requested by the allocations counted so far. */
    static std::size_t bytes() noexcept;

    /** Sets the counts back to zero. */
    static void reset() noexcept;

    /** From now on counts only allocations with a caller in the code from begin to end, somewhere
        up the stack: a plug-in's among its host's. Both zero count every allocation again. */
    static void countOnlyCallersIn (std::uintptr_t begin, std::uintptr_t end) noexcept;
};
