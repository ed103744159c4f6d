#pragma once

/** The constants of phase arithmetic and the one wrap of a phase, for the analysis and the synthesis alike. */
namespace Loris
{

constexpr double pi = 3.14159265358979324;
constexpr double twoPi = 2.0 * pi;

/** The nearest integer, ties to even, for |x| below 2^51: adding and subtracting 1.5 * 2^52 rounds with plain
    arithmetic, which vectorises without SSE4.1 and costs less than a library call. */
inline double roundedToInteger (double x) noexcept
{
    constexpr double shifter = 6755399441055744.0;
    return (x + shifter) - shifter;
}

/** Maps a phase into (-pi, pi]: x + 2pi * floor(0.5 - x / 2pi). The floor is taken with plain arithmetic
    (exact for |x| below 2^50), as the synthesis wraps once per segment and a library call would cost more
    than the rest. */
inline double wrapPi (double x) noexcept
{
    const double y = 0.5 - x * (1.0 / twoPi);
    const double nearest = roundedToInteger (y);
    const double below = nearest > y ? nearest - 1.0 : nearest;
    return x + twoPi * below;
}

} // namespace Loris
