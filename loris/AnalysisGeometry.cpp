/*
 * Derives window, transform and hop sizes from the window width, sample rate and sidelobe level,
 * rejecting unusable input first.
 */
#include "AnalysisGeometry.h"

#include "Exception.h"
#include "KaiserWindow.h"

#include <cmath>

namespace Loris
{

AnalysisGeometry::AnalysisGeometry (double windowWidthHz, double sampleRate, double sidelobeDb)
{
    // Written as a negation so that NaN is rejected too.
    if (! (sampleRate > 0.0))
        LORIS_THROW (InvalidArgument, "sample rate must be positive.");

    const double hopTime = 1.0 / windowWidthHz;
    if (! (hopTime * sampleRate >= 1.0))
        LORIS_THROW (InvalidArgument, "hop time is shorter than one sample.");

    shape = KaiserWindow::shapeForAttenuation (sidelobeDb);
    length = KaiserWindow::lengthFor (windowWidthHz / sampleRate, shape);
    // A length of 1001 has a logarithm of about 9.97, rounded up to 10, plus 1: 2048 points.
    const int exponent = 1 + static_cast<int> (std::ceil (std::log (static_cast<double> (length)) / std::log (2.0)));
    fft = std::size_t { 1 } << exponent;
    // Cut to whole samples, 220.5 becoming 220, while maxCorrection keeps the fraction.
    hop = static_cast<std::size_t> (hopTime * sampleRate);
    maxCorrection = hopTime * sampleRate;
}

} // namespace Loris
