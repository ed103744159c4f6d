#pragma once

#include <cstddef>
#include <vector>

namespace Loris
{

/** Kaiser window and its derivative with respect to the sample index. */
class KaiserWindow
{
public:
    /** Shape parameter beta giving the sidelobe attenuation (dB). */
    static double shapeForAttenuation (double attenuationDb);

    /** Odd length whose main lobe is normalisedWidth (width / sample rate) wide, zero to zero. */
    static std::size_t lengthFor (double normalisedWidth, double shape);

    /** Modified Bessel function I0 by its power series, stopped as soon as a term falls below 1e-6 of the sum. */
    static double besselI0 (double x);

    /** Modified Bessel function I1, same series rule as besselI0. */
    static double besselI1 (double x);

    /** Window of the given length (odd, at least 3) and shape. */
    KaiserWindow (std::size_t length, double shape);

    std::size_t length() const { return windowValues.size(); }

    /** Window values, 1 at the centre. */
    const std::vector<double>& values() const { return windowValues; }

    /** Derivative of the window per sample, 0 at both ends. */
    const std::vector<double>& derivative() const { return derivativeValues; }

private:
    std::vector<double> windowValues;
    std::vector<double> derivativeValues;
};

} // namespace Loris
