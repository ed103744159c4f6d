#pragma once

#include <cmath>

namespace Loris
{

constexpr double pi = 3.14159265358979324;
constexpr double twoPi = 2.0 * pi;

/** Maps a phase into about [-pi, pi]: x + 2pi * floor(0.5 - x / 2pi). */
inline double wrapPi (double x)
{
    return x + twoPi * std::floor (0.5 + (-x / twoPi));
}

} // namespace Loris
