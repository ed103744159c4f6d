#pragma once

#include <cstddef>

namespace Loris
{

/** Window, transform and hop sizes of an analysis for a window width and sample rate. */
class AnalysisGeometry
{
public:
    /** Throws InvalidArgument for a rate that is not positive or a hop shorter than one sample. */
    AnalysisGeometry (double windowWidthHz, double sampleRate, double sidelobeDb);

    double windowShape() const { return shape; }
    /** Window length in samples (odd). */
    std::size_t windowLength() const { return length; }
    /** Transform size: the power of two at or above the window length, doubled. */
    std::size_t fftSize() const { return fft; }
    /** Distance between frame centres in samples. */
    std::size_t hopSamples() const { return hop; }
    /** Largest accepted time reassignment, in samples. */
    double maxTimeCorrection() const { return maxCorrection; }

private:
    double shape;
    std::size_t length;
    std::size_t fft;
    std::size_t hop;
    double maxCorrection;
};

} // namespace Loris
