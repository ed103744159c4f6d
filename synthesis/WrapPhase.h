#pragma once

#include "loris/PhaseMath.h"

/** Maps a phase into (-pi, pi]: x + 2pi * floor(0.5 - x / 2pi). The floor is taken with plain arithmetic
    (exact for |x| below 2^50), as this runs once per segment and a library call would cost more than the rest. */
inline double wrapPhase (double x) noexcept
{
    constexpr double shifter = 6755399441055744.0; // 1.5 * 2^52: adding and subtracting it rounds to an integer
    const double y = 0.5 - x * (1.0 / Loris::twoPi);
    const double nearest = (y + shifter) - shifter;
    const double below = nearest > y ? nearest - 1.0 : nearest;
    return x + Loris::twoPi * below;
}
