#pragma once

#include "SegmentRamp.h"

#include <cstddef>
#include <vector>

/** Up to slots ramps laid out field by field, so that the phase pass can run them side by side in vector
    registers, and one row per slot for the phases and amplitudes they produce. All slots run in step:
    the bank's clock counts the samples run so far, and a slot writes its next sample at that index of its row. */
struct RampBank
{
    /** Number of slots. */
    static constexpr int slots = 16;

    /** Samples a row holds: the clock never goes beyond. */
    static constexpr std::size_t rowCapacity = 1536;

    // Rows a cache line further apart than a multiple of the page size, so that they do not share cache sets.
    static constexpr std::size_t rowStride = rowCapacity + 8;

    /** A bank of silent ramps (allocates its rows). */
    RampBank()
        : phases (slots * rowStride),
          amplitudes (slots * rowStride)
    {
    }

    /** Puts a ramp into a slot. */
    void load (int slot, const SegmentRamp& ramp) noexcept
    {
        phase[slot] = static_cast<double> (ramp.phase);
        increment[slot] = ramp.increment;
        halfStep[slot] = ramp.halfStep;
        amplitude[slot] = ramp.amplitude;
        amplitudeStep[slot] = ramp.amplitudeStep;
    }

    /** The ramp in a slot. */
    SegmentRamp ramp (int slot) const noexcept
    {
        return { static_cast<float> (phase[slot]), increment[slot], halfStep[slot], amplitude[slot], amplitudeStep[slot] };
    }

    /** The phases a slot has produced, by clock. */
    const double* phaseRow (int slot) const noexcept { return phases.data() + static_cast<std::size_t> (slot) * rowStride; }

    /** The amplitudes a slot has produced, by clock. */
    const double* amplitudeRow (int slot) const noexcept { return amplitudes.data() + static_cast<std::size_t> (slot) * rowStride; }

    unsigned clock = 0;
    alignas (32) double phase[slots] = {}; // single-precision values, widened
    alignas (32) double increment[slots] = {};
    alignas (32) double halfStep[slots] = {};
    alignas (32) double amplitude[slots] = {};
    alignas (32) double amplitudeStep[slots] = {};
    std::vector<double> phases;
    std::vector<double> amplitudes;
};
