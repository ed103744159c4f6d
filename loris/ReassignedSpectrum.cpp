/*
 * Transforms one windowed frame and derives corrected frequencies, times and phases for its bins.
 * The constructor prepares three windows: the plain one, its derivative and one weighted by time.
 * transform applies them to the same samples and computes the frequency corrections. The other
 * queries read the spectra left by the latest transform, so it must run first.
 */
#include "ReassignedSpectrum.h"

#include "Exception.h"
#include "KaiserWindow.h"
#include "PhaseMath.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Loris
{

namespace
{
// FFTW's planner is not thread-safe, and analyzers may be built on several threads.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

double sumInOrder (const std::vector<double>& values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum;
}

double* allocate (std::size_t count)
{
    auto* buffer = fftw_alloc_real (count);
    if (buffer == nullptr)
        LORIS_THROW (RuntimeError, "could not allocate the transform buffers.");
    // fillFrame writes only the positions the window covers, so these zeros remain as the padding
    // of the input.
    std::fill (buffer, buffer + count, 0.0);
    return buffer;
}

fftw_complex* asComplex (double* buffer)
{
    // fftw_complex is an array of two doubles, so bin k has its real part at 2k and its imaginary
    // part at 2k + 1.
    return reinterpret_cast<fftw_complex*> (buffer);
}
} // namespace

ReassignedSpectrum::ReassignedSpectrum (const KaiserWindow& window, std::size_t size) : fftSize (size), freqCorrection (size / 2 + 1, 0.0)
{
    const auto length = window.length();
    const double sum = sumInOrder (window.values());
    const double centre = 0.5 * static_cast<double> (length - 1);
    hWindow.resize (length);
    dhWindow.resize (length);
    thWindow.resize (length);
    for (std::size_t n = 0; n < length; ++n)
    {
        // A real sinusoid has half its amplitude at negative frequencies, so the factor 2 / sum
        // makes a bin-centred one show about its own amplitude as magnitude.
        hWindow[n] = (2.0 / sum) * window.values()[n];
        // Together with the scale in computeFrequencyCorrections the length cancels out, leaving
        // the 2 / sum of hWindow times fftSize / 2pi, which turns radians per sample into bins.
        dhWindow[n] = (static_cast<double> (length) / (sum * pi)) * window.derivative()[n];
        thWindow[n] = hWindow[n] * (static_cast<double> (n) - centre);
    }

    input.reserve (numTransforms);
    output.reserve (numTransforms);
    for (int t = 0; t < numTransforms; ++t)
    {
        input.emplace_back (allocate (fftSize), fftw_free);
        // A real transform yields fftSize / 2 + 1 bins of two doubles each: size 8 needs 5 bins,
        // or 10 doubles.
        output.emplace_back (allocate (2 * (fftSize / 2 + 1)), fftw_free);
    }

    const std::lock_guard<std::mutex> lock (plannerMutex());
    // The zero padding is written only once, so the transform must preserve its input. The plan
    // also serves the other buffer pairs, which works because all have the same size and come from
    // FFTW's aligned allocator.
    plan = fftw_plan_dft_r2c_1d (static_cast<int> (fftSize), input[hTransform].get(), asComplex (output[hTransform].get()),
                                 FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    if (plan == nullptr)
        LORIS_THROW (RuntimeError, "could not plan the transform.");
}

ReassignedSpectrum::~ReassignedSpectrum()
{
    // Destroying a plan also touches FFTW's shared planner state, so it takes the same lock as
    // planning.
    const std::lock_guard<std::mutex> lock (plannerMutex());
    fftw_destroy_plan (static_cast<fftw_plan> (plan));
}

void ReassignedSpectrum::transform (const double* samples, std::size_t count, std::size_t centre)
{
    fillFrame (samples, count, centre);
    for (int t = 0; t < numTransforms; ++t)
        fftw_execute_dft_r2c (static_cast<fftw_plan> (plan), input[t].get(), asComplex (output[t].get()));
    computeFrequencyCorrections();
}

void ReassignedSpectrum::fillFrame (const double* samples, std::size_t count, std::size_t centre)
{
    // The frame centre goes to index 0 so that every phase refers to it.
    const auto half = static_cast<long> (hWindow.size() / 2);
    const auto middle = static_cast<long> (centre);
    const auto total = static_cast<long> (count);
    double* xh = input[hTransform].get();
    double* xdh = input[dhTransform].get();
    double* xth = input[thTransform].get();
    for (long d = -half; d <= half; ++d)
    {
        // Signed arithmetic lets n fall below 0 near the start of the signal; samples outside it
        // count as 0.
        const long n = middle + d;
        const double x = (n >= 0 && n < total) ? samples[n] : 0.0;
        const auto w = static_cast<std::size_t> (d + half);
        // Negative offsets wrap to the end: with fftSize 8 and a window of 5, offsets -2 to 2 go
        // to positions 6, 7, 0, 1, 2. The window must not be longer than the transform, or the two
        // halves would overlap.
        const auto pos = static_cast<std::size_t> (d < 0 ? static_cast<long> (fftSize) + d : d);
        xh[pos] = x * hWindow[w];
        xdh[pos] = x * dhWindow[w];
        xth[pos] = x * thWindow[w];
    }
}

void ReassignedSpectrum::computeFrequencyCorrections()
{
    const double scale = -(static_cast<double> (fftSize) / static_cast<double> (hWindow.size()));
    const double* xh = output[hTransform].get();
    const double* xdh = output[dhTransform].get();
    for (std::size_t k = 0; k < freqCorrection.size(); ++k)
    {
        const double re = xh[2 * k], im = xh[2 * k + 1];
        // The imaginary part of the derivative spectrum over the plain one, as an offset in bins:
        // positive when the energy lies above bin k. It has a meaning only where the magnitude is
        // not 0.
        freqCorrection[k] = scale * (re * xdh[2 * k + 1] - im * xdh[2 * k]) / (re * re + im * im);
    }
}

double ReassignedSpectrum::timeCorrection (std::size_t k) const
{
    const double* xh = output[hTransform].get();
    const double* xth = output[thTransform].get();
    const double re = xh[2 * k], im = xh[2 * k + 1];
    // The real part of the time-weighted spectrum over the plain one gives an offset in samples
    // from the frame centre, positive for later energy.
    return (re * xth[2 * k] + im * xth[2 * k + 1]) / (re * re + im * im);
}

double ReassignedSpectrum::magnitude (std::size_t k) const
{
    const double* xh = output[hTransform].get();
    return std::hypot (xh[2 * k], xh[2 * k + 1]);
}

double ReassignedSpectrum::binPhase (std::size_t k) const
{
    const double* xh = output[hTransform].get();
    return std::atan2 (xh[2 * k + 1], xh[2 * k]);
}

double ReassignedSpectrum::phase (std::size_t k) const
{
    // Neighbouring principal values are deliberately not unwrapped: established analyses depend on it.
    const double fc = freqCorrection[k];
    double ph = binPhase (k);
    // Interpolates towards the neighbour on the side of the correction: 0.25 adds a quarter of the
    // step to bin k + 1. So k needs a neighbour on both sides and cannot be the first or last bin.
    if (fc > 0.0)
        ph += fc * (binPhase (k + 1) - binPhase (k));
    else
        ph += fc * (binPhase (k) - binPhase (k - 1));
    // Advances the phase from the frame centre to the corrected time at the corrected frequency: 2
    // samples at bin 64 of 1024 with no frequency correction add pi / 4.
    ph += timeCorrection (k) * (static_cast<double> (k) + fc) * 2.0 * pi / static_cast<double> (fftSize);
    // fmod keeps the sign, so the result lies between -2pi and 2pi and is not wrapped to (-pi,
    // pi].
    return std::fmod (ph, twoPi);
}

} // namespace Loris
