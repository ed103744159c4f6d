#pragma once

#include "Breakpoint.h"
#include "Exception.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Loris
{

/** A sinusoidal partial: an integer label and breakpoints keyed by strictly increasing time (s). The
    breakpoints lie in one array, in time order: partials are short and grow at their end, and a
    whole analysis holds hundreds of thousands of breakpoints. */
class Partial
{
public:
    using container_type = std::vector<std::pair<double, Breakpoint>>;
    using iterator = container_type::iterator;
    using const_iterator = container_type::const_iterator;

    /** Breakpoints closer than this (seconds) replace each other on insertion. */
    static constexpr double minimumSpacing = 1.0e-9;

    Partial() = default;

    int label() const { return partialLabel; }
    void setLabel (int newLabel) { partialLabel = newLabel; }

    std::size_t numBreakpoints() const { return breakpoints.size(); }
    bool empty() const { return breakpoints.empty(); }

    iterator begin() { return breakpoints.begin(); }
    iterator end() { return breakpoints.end(); }
    const_iterator begin() const { return breakpoints.begin(); }
    const_iterator end() const { return breakpoints.end(); }

    /** Makes room for count breakpoints, so that adding them in time order allocates once. */
    void reserve (std::size_t count) { breakpoints.reserve (count); }

    /** Inserts bp at time t; an existing breakpoint within 1 ns of t is replaced. Iterators to later
        breakpoints no longer hold. */
    iterator insert (double time, const Breakpoint& bp);

    double startTime() const;
    double endTime() const;
    /** End minus start time; 0 for a partial without breakpoints. */
    double duration() const;
    Breakpoint& first();
    const Breakpoint& first() const;
    Breakpoint& last();
    const Breakpoint& last() const;
    double initialPhase() const;

    /** Interpolated parameters at time t, fading in and out over fadeTime beyond the ends. */
    Breakpoint parametersAt (double time, double fadeTime = minimumSpacing) const;

private:
    const_iterator firstAtOrAfter (double time) const;

    int partialLabel = 0;
    container_type breakpoints;
};

} // namespace Loris
