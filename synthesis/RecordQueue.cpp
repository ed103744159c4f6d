/*
 * Ring buffer over a vector of fixed size: head marks the oldest entry and count the fill, so
 * pushes and pops move no entries.
 */
#include "RecordQueue.h"

#include <utility>

void RecordQueue::allocate (std::size_t capacity)
{
    slots.assign (capacity, 0);
    clear();
}

void RecordQueue::clear() noexcept
{
    head = 0;
    count = 0;
}

void RecordQueue::push (int index) noexcept
{
    // With capacity 4, head 3 and count 2, the tail 5 wraps to slot 1.
    std::size_t tail = head + count;
    if (tail >= slots.size())
        tail -= slots.size();
    slots[tail] = index;
    ++count;
}

void RecordQueue::pop() noexcept
{
    if (++head == slots.size())
        head = 0;
    --count;
}

void RecordQueue::swap (RecordQueue& other) noexcept
{
    slots.swap (other.slots);
    std::swap (head, other.head);
    std::swap (count, other.count);
}
