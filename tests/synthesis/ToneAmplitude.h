#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace voicetest
{
/** Amplitude of the sinusoid of the given frequency in samples [from, to), measured with a Hann window. */
inline double toneAmplitude (const std::vector<double>& x, std::size_t from, std::size_t to, double frequency, double sampleRate)
{
    const double twoPi = 6.28318530717958647692;
    const double length = static_cast<double> (to - from);
    std::complex<double> sum;
    double windowSum = 0.0;
    for (std::size_t k = from; k < to; ++k)
    {
        const double n = static_cast<double> (k - from);
        const double window = 0.5 - 0.5 * std::cos (twoPi * n / length);
        sum += window * x[k] * std::polar (1.0, -twoPi * frequency * static_cast<double> (k) / sampleRate);
        windowSum += window;
    }
    return 2.0 * std::abs (sum) / windowSum;
}
} // namespace voicetest
