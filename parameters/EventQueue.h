#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace veldrin
{

class Event;

/** A lock-free FIFO of event pointers for one producing and one consuming thread at a time.
    It is a ring of blocks (16 slots first unless chosen, then doubling); blocks are kept for reuse until the
    queue is destroyed, so once warmed up a push never allocates. */
class EventQueue
{
public:
    /** Creates the queue with one empty block of firstBlockSize slots (a power of two). */
    explicit EventQueue (size_t firstBlockSize = 16);
    /** Frees the blocks; entries still queued are not touched. */
    ~EventQueue();
    EventQueue (const EventQueue&) = delete;
    EventQueue& operator= (const EventQueue&) = delete;

    /** Appends event; never fails. Producer only. */
    void push (Event* event);

    /** Takes the oldest entry; false when the queue is empty. Consumer only. */
    bool pop (Event*& event);

    /** Number of blocks in the ring. Producer only. */
    size_t getNumBlocks() const noexcept { return numBlocks; }

private:
    struct Block
    {
        explicit Block (size_t numSlots);

        const std::unique_ptr<Event*[]> slots;
        const size_t mask;
        alignas (64) std::atomic<size_t> front { 0 };
        alignas (64) std::atomic<size_t> tail { 0 };
        std::atomic<Block*> next { nullptr };
    };

    static bool tryPush (Block& block, Event* event) noexcept;
    static bool tryPop (Block& block, Event*& event) noexcept;
    Block* insertBlockAfter (Block& block);

    std::atomic<Block*> frontBlock;
    std::atomic<Block*> tailBlock;
    size_t largestBlockSize;
    size_t numBlocks = 1;
};

} // namespace veldrin
