#pragma once

#include "PartialLane.h"
#include "RampBank.h"

#include <cstdint>
#include <vector>

/** Up to maxLanes records rendered together in one call, window by window of the note buffer. In each
    window the ramps of up to RampBank::slots lanes run side by side in a bank (the phase pass), a freed
    slot going to the next lane with samples in the window; then each lane adds its cosines, in lane
    order, so that every buffer sample receives the records' contributions in the same order as if they
    were rendered one after another. */
class LaneGroup
{
public:
    /** Most lanes in a group. */
    static constexpr int maxLanes = 32;

    /** Length of a window in samples. */
    static constexpr unsigned windowLength = 512;

    /** An empty group with its scratch allocated. */
    LaneGroup();

    /** Number of lanes. */
    int size() const noexcept { return numLanes; }

    /** Empties the group. */
    void clear() noexcept { numLanes = 0; }

    /** Appends a lane, to be begun by the caller; the group must hold fewer than maxLanes. */
    PartialLane& add() noexcept { return lanes[numLanes++]; }

    /** Runs the phase pass of the next window that holds samples of a lane not yet done;
        false once every lane is done. */
    bool runWindow();

    /** Buffer index up to which the last window's samples reach (exclusive). */
    unsigned getReach() const noexcept { return reach; }

    /** Adds the last window's cosines into the buffer, lane by lane. */
    void addWindow (double* buffer) const noexcept;

private:
    /** A stretch of one segment's samples inside the window: where they lie in a bank row, by clock,
        and where they go, as an offset from the window start. */
    struct Run
    {
        std::uint16_t slot;
        std::uint16_t begin;
        std::uint16_t polynomialEnd;
        std::uint16_t end;
        std::uint16_t out;
    };

    // While lanes wait for a slot every slot runs, so a window takes at most this many clock ticks.
    static constexpr unsigned clockLimit = windowLength * (maxLanes / RampBank::slots + 1);
    static_assert (clockLimit <= RampBank::rowCapacity, "a window must fit the bank's rows");
    static constexpr int freeSlot = -1;
    static constexpr unsigned idle = 1u << 30;

    void fillSlots() noexcept;
    void enter (int lane, int slot) noexcept;
    void endStretch (int slot);
    void release (int slot) noexcept;
    int slotsInUse() const noexcept;

    PartialLane lanes[maxLanes];
    int numLanes = 0;
    RampBank bank;
    int slotLane[RampBank::slots] = {};
    unsigned stretchLeft[RampBank::slots] = {};
    unsigned stretchClock[RampBank::slots] = {};
    int numOccupied = 0;
    int nextLane = 0;
    unsigned windowStart = 0;
    unsigned windowEnd = 0;
    unsigned reach = 0;
    std::vector<Run> runs;
    int numRuns[maxLanes] = {};
};
