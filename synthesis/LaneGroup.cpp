#include "LaneGroup.h"

#include "SegmentPasses.h"

#include "loris/Exception.h"

#include <algorithm>
#include <limits>

LaneGroup::LaneGroup()
    : runs (static_cast<std::size_t> (maxLanes) * windowLength)
{
}

// The window starts at the earliest lane; lanes starting after its end wait for a later window.
// The bank runs until its first lane reaches the end of its stretch, its segment or the window.
bool LaneGroup::runWindow()
{
    windowStart = std::numeric_limits<unsigned>::max();
    for (int lane = 0; lane < numLanes; ++lane)
        if (! lanes[lane].isDone())
            windowStart = std::min (windowStart, lanes[lane].getPosition());
    if (windowStart == std::numeric_limits<unsigned>::max())
        return false;

    windowEnd = windowStart + windowLength;
    reach = windowStart;
    bank.clock = 0;
    nextLane = 0;
    numOccupied = 0;
    std::fill (numRuns, numRuns + numLanes, 0);
    for (int slot = 0; slot < RampBank::slots; ++slot)
        release (slot);

    for (fillSlots(); numOccupied > 0; fillSlots())
    {
        const unsigned count = *std::min_element (stretchLeft, stretchLeft + RampBank::slots);
        if (bank.clock + count > clockLimit)
            LORIS_THROW (Loris::AssertionFailure, "bank.clock + count <= clockLimit");
        SegmentPasses::runRamps (bank, slotsInUse(), static_cast<int> (count));

        for (int slot = 0; slot < RampBank::slots; ++slot)
            if ((stretchLeft[slot] -= count) == 0)
                endStretch (slot);
    }
    return true;
}

// Free slots go to the next lanes in order that have samples in the window.
void LaneGroup::fillSlots() noexcept
{
    if (numOccupied == RampBank::slots)
        return;
    for (int slot = 0; slot < RampBank::slots && nextLane < numLanes; ++slot)
    {
        if (slotLane[slot] != freeSlot)
            continue;
        while (nextLane < numLanes && (lanes[nextLane].isDone() || lanes[nextLane].getPosition() >= windowEnd))
            ++nextLane;
        if (nextLane < numLanes)
        {
            enter (nextLane++, slot);
            ++numOccupied;
        }
    }
}

void LaneGroup::enter (int lane, int slot) noexcept
{
    auto& partial = lanes[lane];
    slotLane[slot] = lane;
    stretchClock[slot] = bank.clock;
    stretchLeft[slot] = std::min (partial.getSegmentEnd(), windowEnd) - partial.getPosition();
    bank.load (slot, partial.getRamp());
}

// The stretch becomes a run; the lane goes on in the same slot if it has samples left in the window.
void LaneGroup::endStretch (int slot)
{
    const int lane = slotLane[slot];
    auto& partial = lanes[lane];
    const unsigned position = partial.getPosition();
    const unsigned length = bank.clock - stretchClock[slot];
    const unsigned polynomialEnd = std::clamp (partial.getPolynomialEnd(), position, position + length);
    runs[static_cast<std::size_t> (lane) * windowLength + static_cast<std::size_t> (numRuns[lane]++)]
        = { static_cast<std::uint16_t> (slot), static_cast<std::uint16_t> (stretchClock[slot]),
            static_cast<std::uint16_t> (stretchClock[slot] + (polynomialEnd - position)),
            static_cast<std::uint16_t> (bank.clock), static_cast<std::uint16_t> (position - windowStart) };
    reach = std::max (reach, position + length);

    partial.getRamp() = bank.ramp (slot);
    partial.advance (length);
    if (! partial.isDone() && partial.getPosition() < windowEnd)
        return enter (lane, slot);

    release (slot);
    --numOccupied;
}

// A free slot runs a silent ramp and never ends a stretch within a window.
void LaneGroup::release (int slot) noexcept
{
    slotLane[slot] = freeSlot;
    stretchLeft[slot] = idle;
    bank.load (slot, SegmentRamp());
}

// Slots from this one on are free.
int LaneGroup::slotsInUse() const noexcept
{
    int top = RampBank::slots;
    while (top > 0 && slotLane[top - 1] == freeSlot)
        --top;
    return top;
}

void LaneGroup::addWindow (double* buffer) const noexcept
{
    double* const out = buffer + windowStart;
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto* laneRuns = runs.data() + static_cast<std::size_t> (lane) * windowLength;
        for (int r = 0; r < numRuns[lane]; ++r)
        {
            const auto& run = laneRuns[r];
            SegmentPasses::addCosines (bank.phaseRow (run.slot) + run.begin, bank.amplitudeRow (run.slot) + run.begin, out + run.out,
                                       run.polynomialEnd - run.begin, run.end - run.begin);
        }
    }
}
