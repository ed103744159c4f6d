#pragma once

#include <cstddef>
#include <vector>

/** First-in first-out queue of record indices with a capacity fixed before use, so that
    pushing and popping never allocate. */
class RecordQueue
{
public:
    /** Empties the queue and makes room for capacity entries (allocates). */
    void allocate (std::size_t capacity);

    /** Empties the queue, keeping its capacity. */
    void clear() noexcept;

    /** Appends an index; the queue must hold fewer entries than its capacity. */
    void push (int index) noexcept;

    /** Removes the oldest entry; the queue must not be empty. */
    void pop() noexcept;

    /** The oldest entry; the queue must not be empty. */
    int front() const noexcept { return slots[head]; }

    /** Number of entries held. */
    std::size_t size() const noexcept { return count; }

    /** Exchanges contents and capacity with another queue. */
    void swap (RecordQueue& other) noexcept;

private:
    std::vector<int> slots;
    std::size_t head = 0;
    std::size_t count = 0;
};
