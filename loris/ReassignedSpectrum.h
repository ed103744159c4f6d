#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Loris
{

class KaiserWindow;

/** Short-time spectrum of one frame with time and frequency reassignment, for bins 0 .. size/2.
    Owns its transform plan and buffers, so frames are analysed without allocating. */
class ReassignedSpectrum
{
public:
    /** Prepares transforms of fftSize points (at least the window length) for the window. */
    ReassignedSpectrum (const KaiserWindow& window, std::size_t fftSize);
    ~ReassignedSpectrum();

    ReassignedSpectrum (const ReassignedSpectrum&) = delete;
    ReassignedSpectrum& operator= (const ReassignedSpectrum&) = delete;

    /** Transforms the frame centred on sample `centre`; samples outside [0, count) are silent. */
    void transform (const double* samples, std::size_t count, std::size_t centre);

    std::size_t windowLength() const { return hWindow.size(); }

    /** Reassigned frequency of bin k in bins (NaN in silence). */
    double reassignedBin (std::size_t k) const { return static_cast<double> (k) + freqCorrection[k]; }
    /** Time reassignment of bin k in samples, relative to the frame centre. */
    double timeCorrection (std::size_t k) const;
    /** Plain magnitude of bin k; a sinusoid centred on a bin reads its amplitude. */
    double magnitude (std::size_t k) const;
    /** Cosine phase at the reassigned time and frequency of bin k (1 <= k < size/2), in (-2pi, 2pi). */
    double phase (std::size_t k) const;

private:
    enum Transform
    {
        hTransform,
        dhTransform,
        thTransform,
        numTransforms
    };

    using Buffer = std::unique_ptr<double, void (*) (void*)>;

    void fillFrame (const double* samples, std::size_t count, std::size_t centre);
    void computeFrequencyCorrections();
    double binPhase (std::size_t k) const;

    std::size_t fftSize;
    std::vector<double> hWindow, dhWindow, thWindow;
    std::vector<Buffer> input; // real frames of fftSize points
    std::vector<Buffer> output; // interleaved complex bins 0 .. fftSize/2
    void* plan = nullptr;
    std::vector<double> freqCorrection;
};

} // namespace Loris
