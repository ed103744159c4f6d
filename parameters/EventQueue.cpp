#include "EventQueue.h"

namespace veldrin
{

EventQueue::Block::Block (size_t numSlots) : slots (new Event*[numSlots]), mask (numSlots - 1)
{
}

EventQueue::EventQueue (size_t firstBlockSize) : largestBlockSize (firstBlockSize)
{
    auto* first = new Block (firstBlockSize);
    first->next.store (first, std::memory_order_relaxed);
    frontBlock.store (first, std::memory_order_relaxed);
    tailBlock.store (first, std::memory_order_relaxed);
}

EventQueue::~EventQueue()
{
    Block* const first = frontBlock.load();
    Block* block = first;
    do
    {
        Block* const next = block->next.load();
        delete block;
        block = next;
    } while (block != first);
}

void EventQueue::push (Event* event)
{
    Block* const block = tailBlock.load (std::memory_order_relaxed);
    if (tryPush (*block, event))
        return;

    // The block after the tail is either the front block (still in use) or one the consumer
    // has drained and left; only the producer changes the links, and the consumer never
    // moves past the tail block.
    Block* next = block->next.load (std::memory_order_relaxed);
    if (next == frontBlock.load (std::memory_order_acquire))
        next = insertBlockAfter (*block);

    tryPush (*next, event);
    tailBlock.store (next, std::memory_order_release);
}

bool EventQueue::pop (Event*& event)
{
    Block* const block = frontBlock.load (std::memory_order_relaxed);
    if (tryPop (*block, event))
        return true;
    if (block == tailBlock.load (std::memory_order_acquire))
        return false;

    // The producer has left this block; look once more for entries it added before leaving.
    if (tryPop (*block, event))
        return true;

    Block* const next = block->next.load (std::memory_order_acquire);
    frontBlock.store (next, std::memory_order_release);
    return tryPop (*next, event);
}

bool EventQueue::tryPush (Block& block, Event* event) noexcept
{
    const size_t tail = block.tail.load (std::memory_order_relaxed);
    const size_t nextTail = (tail + 1) & block.mask;
    if (nextTail == block.front.load (std::memory_order_acquire))
        return false;
    block.slots[tail] = event;
    block.tail.store (nextTail, std::memory_order_release);
    return true;
}

bool EventQueue::tryPop (Block& block, Event*& event) noexcept
{
    const size_t front = block.front.load (std::memory_order_relaxed);
    if (front == block.tail.load (std::memory_order_acquire))
        return false;
    event = block.slots[front];
    block.front.store ((front + 1) & block.mask, std::memory_order_release);
    return true;
}

EventQueue::Block* EventQueue::insertBlockAfter (Block& block)
{
    largestBlockSize *= 2;
    auto* fresh = new Block (largestBlockSize);
    fresh->next.store (block.next.load (std::memory_order_relaxed), std::memory_order_relaxed);
    block.next.store (fresh, std::memory_order_release);
    ++numBlocks;
    return fresh;
}

} // namespace veldrin
