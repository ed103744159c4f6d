/*
 * Keeps a queue allocated for three between one and three entries, so 21 pushes and 20 pops run
 * past its end repeatedly.
 */
#include "synthesis/RecordQueue.h"

#include <gtest/gtest.h>

TEST (RecordQueue, FirstInFirstOutAcrossTheWrap)
{
    RecordQueue queue;
    queue.allocate (3);
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 10; ++round)
    {
        while (queue.size() < 3)
            queue.push (next++);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ (queue.front(), expected++);
            queue.pop();
        }
    }
    // The first round pushes three, the other nine push two, and each pops two.
    EXPECT_EQ (queue.size(), 1u);
    queue.clear();
    EXPECT_EQ (queue.size(), 0u);
}
