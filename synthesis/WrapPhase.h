#pragma once

#include "loris/PhaseMath.h"

#include <cmath>

/** Maps a phase into (-pi, pi]: x + 2pi * floor(0.5 - x / 2pi). */
inline double wrapPhase (double x) noexcept
{
    return x + Loris::twoPi * std::floor (0.5 - x / Loris::twoPi);
}
