/*
 * Checks a first-in, first-out queue of event pointers that grows in blocks. Numbered pointers go
 * in through pushRange and come out through expectRange, so a lost, repeated or reordered entry
 * shows up as a wrong number. The cases cover block growth, reuse of drained blocks, a seeded
 * comparison with std::deque, and one thread pushing while another pops.
 */
#include "parameters/EventQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <thread>

using namespace veldrin;

namespace
{
// Entries are never dereferenced, so numbered fake pointers stand in for events.
Event* entry (std::uintptr_t number)
{
    return reinterpret_cast<Event*> (number);
}

std::uintptr_t number (Event* event)
{
    return reinterpret_cast<std::uintptr_t> (event);
}

void pushRange (EventQueue& queue, std::uintptr_t first, std::uintptr_t count)
{
    for (std::uintptr_t i = 0; i < count; ++i)
        queue.push (entry (first + i));
}

// Pops exactly count entries and then expects the queue to be empty. A failed ASSERT leaves only
// this helper, so the calling test still runs on.
void expectRange (EventQueue& queue, std::uintptr_t first, std::uintptr_t count)
{
    Event* event = nullptr;
    for (std::uintptr_t i = 0; i < count; ++i)
    {
        ASSERT_TRUE (queue.pop (event)) << i;
        ASSERT_EQ (number (event), first + i);
    }
    EXPECT_FALSE (queue.pop (event));
}

struct GrowthCase
{
    std::uintptr_t entries;
    size_t blocks;
};

// GoogleTest finds this through argument-dependent lookup and prints it for a case instead of its
// raw bytes.
void PrintTo (const GrowthCase& c, std::ostream* out)
{
    *out << c.entries << " entries";
}

class QueueGrowth : public testing::TestWithParam<GrowthCase>
{
};

// Blocks of 16, 32 and 64 slots hold 15, 31 and 63 entries.
TEST_P (QueueGrowth, GrowsByDoublingAndKeepsOrder)
{
    EventQueue queue;
    pushRange (queue, 1, GetParam().entries);
    EXPECT_EQ (queue.getNumBlocks(), GetParam().blocks);
    expectRange (queue, 1, GetParam().entries);
}

// The counts sit on both sides of each limit: 15 fill one block, 15 + 31 = 46 fill two and 46 + 63
// = 109 fill three, so entries 16, 47 and 110 each need a new block.
INSTANTIATE_TEST_SUITE_P (Sizes, QueueGrowth,
                          testing::Values (GrowthCase { 0, 1 }, GrowthCase { 15, 1 }, GrowthCase { 16, 2 }, GrowthCase { 17, 2 },
                                           GrowthCase { 46, 2 }, GrowthCase { 47, 3 }, GrowthCase { 109, 3 }, GrowthCase { 110, 4 }));

TEST (EventQueue, ReusesDrainedBlocksBeforeAllocating)
{
    EventQueue queue;
    pushRange (queue, 1, 47);
    expectRange (queue, 1, 47);
    ASSERT_EQ (queue.getNumBlocks(), 3u);

    // The front is now the 64-slot block: 63 there, then 15 and 31 in the two drained blocks.
    pushRange (queue, 100, 63 + 15 + 31);
    EXPECT_EQ (queue.getNumBlocks(), 3u);
    queue.push (entry (1000));
    EXPECT_EQ (queue.getNumBlocks(), 4u);

    Event* event = nullptr;
    for (std::uintptr_t i = 0; i < 109; ++i)
    {
        ASSERT_TRUE (queue.pop (event));
        ASSERT_EQ (number (event), 100 + i);
    }
    ASSERT_TRUE (queue.pop (event));
    EXPECT_EQ (number (event), 1000u);
    EXPECT_FALSE (queue.pop (event));
}

TEST (EventQueue, MatchesAFifoUnderRandomInterleaving)
{
    EventQueue queue;
    std::deque<std::uintptr_t> model;
    // The fixed seed makes a failing sequence repeatable.
    std::mt19937 random (1234);
    std::uintptr_t next = 1;
    Event* event = nullptr;

    // Phases last 2000 steps. In a growing phase about 1333 steps push and 667 pop; the next phase
    // reverses the odds.
    for (int step = 0; step < 20000; ++step)
    {
        // Push bursts outweigh pops for a while, then pops catch up, so blocks grow and wrap.
        const bool pushing = (step / 2000) % 2 == 0 ? random() % 3 != 0 : random() % 3 == 0;
        if (pushing)
        {
            queue.push (entry (next));
            model.push_back (next++);
        }
        else if (model.empty())
        {
            ASSERT_FALSE (queue.pop (event));
        }
        else
        {
            ASSERT_TRUE (queue.pop (event));
            ASSERT_EQ (number (event), model.front());
            model.pop_front();
        }
    }
}

TEST (EventQueue, OneProducerOneConsumerKeepOrder)
{
    constexpr std::uintptr_t count = 200000;
    EventQueue queue;
    std::thread producer ([&queue] { pushRange (queue, 1, count); });

    std::uintptr_t expected = 1;
    bool inOrder = true;
    Event* event = nullptr;
    while (expected <= count)
        if (queue.pop (event))
            inOrder = inOrder && number (event) == expected++;
    // The producer must have ended before the last check and before the queue it refers to is
    // destroyed.
    producer.join();
    EXPECT_TRUE (inOrder);
    EXPECT_FALSE (queue.pop (event));
}
} // namespace
