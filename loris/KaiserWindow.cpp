/*
 * Computes a Kaiser window and its per-sample derivative from two Bessel function series. The
 * shape from shapeForAttenuation feeds lengthFor, and both results feed the constructor, which
 * fills the two tables in one pass.
 */
#include "KaiserWindow.h"

#include "Exception.h"
#include "PhaseMath.h"

#include <cmath>

namespace Loris
{

namespace
{
// The loose stopping rule matters: window values depend on it at the 1e-6 level.
constexpr double seriesTolerance = 1.0e-6;

double besselSeries (double x, double firstTerm, double orderOffset)
{
    double sum = 0.0;
    double term = firstTerm;
    double m = 0.0;
    // The sum starts at 0, so a positive first term always enters. For I1 at x = 0 the first term
    // is 0, the loop is skipped and the result is 0.
    while (term > seriesTolerance * sum)
    {
        sum += term;
        m += 1.0;
        term *= (x * x) / (4.0 * m * (m + orderOffset));
    }
    return sum;
}
} // namespace

double KaiserWindow::besselI0 (double x)
{
    return besselSeries (x, 1.0, 0.0);
}

double KaiserWindow::besselI1 (double x)
{
    return besselSeries (x, 0.5 * x, 1.0);
}

double KaiserWindow::shapeForAttenuation (double attenuationDb)
{
    if (attenuationDb < 0.0)
        LORIS_THROW (InvalidArgument, "Kaiser window attenuation must be non-negative.");
    if (attenuationDb > 60.0)
        return 0.12438 * (attenuationDb + 6.3);
    if (attenuationDb > 13.26)
        return 0.76609 * std::pow (attenuationDb - 13.26, 0.4) + 0.09834 * (attenuationDb - 13.26);
    // Shape 0 makes every window value 1, a rectangular window.
    return 0.0;
}

std::size_t KaiserWindow::lengthFor (double normalisedWidth, double shape)
{
    // Width 0.15 with shape 0 gives 1 + 2 / 0.15 = 14.33, truncated to 14 and then raised to 15.
    const auto length = static_cast<std::size_t> (1.0 + (2.0 * std::sqrt (pi * pi + shape * shape) / (pi * normalisedWidth)));
    return length % 2 == 0 ? length + 1 : length;
}

KaiserWindow::KaiserWindow (std::size_t length, double shape) : windowValues (length, 0.0), derivativeValues (length, 0.0)
{
    const double last = static_cast<double> (length - 1);
    const double i0Beta = besselI0 (shape);
    const double derivativeScale = -2.0 * shape / (last * i0Beta);

    for (std::size_t n = 0; n < length; ++n)
    {
        const double k = (2.0 * static_cast<double> (n) * (1.0 / last)) - 1.0;
        const double arg = std::sqrt (1.0 - k * k);
        windowValues[n] = besselI0 (shape * arg) * (1.0 / i0Beta);
        // The ends keep their initial 0, because k is -1 or 1 there and the formula would divide
        // by an arg of 0.
        if (n > 0 && n + 1 < length)
            derivativeValues[n] = derivativeScale * besselI1 (shape * arg) * k / arg;
    }
}

} // namespace Loris
