/*
 * Checks the sizes derived from a window width, a sample rate and a sidelobe level of 90 against
 * fixed expected values, and that unusable rates are rejected. The window width passed in is twice
 * the resolution in each table row.
 */
#include "loris/AnalysisGeometry.h"
#include "loris/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct GeometryCase
{
    double resolution, sampleRate;
    std::size_t length, fftSize, hop;
};

class AnalysisGeometrySizes : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P (AnalysisGeometrySizes, MatchTheMeasuredSizes)
{
    const auto c = GetParam();
    const Loris::AnalysisGeometry geometry (2.0 * c.resolution, c.sampleRate, 90.0);
    EXPECT_EQ (geometry.windowLength(), c.length);
    EXPECT_EQ (geometry.fftSize(), c.fftSize);
    EXPECT_EQ (geometry.hopSamples(), c.hop);
    EXPECT_DOUBLE_EQ (geometry.maxTimeCorrection(), c.sampleRate / (2.0 * c.resolution));
}

// In these rows the FFT size is the smallest power of two that holds twice the window length: 5795
// needs 11590, so 16384.
INSTANTIATE_TEST_SUITE_P (Examples, AnalysisGeometrySizes,
                          ::testing::Values (GeometryCase { 30, 44100, 5795, 16384, 735 }, GeometryCase { 40, 44100, 4347, 16384, 551 },
                                             GeometryCase { 100, 44100, 1739, 4096, 220 }, GeometryCase { 176, 44100, 989, 2048, 125 },
                                             GeometryCase { 209.3, 44100, 831, 2048, 105 }, GeometryCase { 352, 44100, 495, 1024, 62 },
                                             GeometryCase { 800, 44100, 219, 512, 27 }, GeometryCase { 176, 48000, 1075, 4096, 136 },
                                             GeometryCase { 352, 48000, 539, 2048, 68 }));

TEST (AnalysisGeometry, CropLimitIsNotTruncated)
{
    // 44100 / 704 is 62.642, while the hop for the same settings is the whole number 62.
    EXPECT_NEAR (Loris::AnalysisGeometry (704.0, 44100.0, 90.0).maxTimeCorrection(), 62.642, 1e-3);
}

TEST (AnalysisGeometry, RejectsRatesThatCannotHoldAHop)
{
    // A rate of 1000 with a width of 2000 gives half a sample per hop.
    for (double rate : { 0.0, -44100.0, std::nan (""), 1000.0 })
        EXPECT_THROW (Loris::AnalysisGeometry (2000.0, rate, 90.0), Loris::InvalidArgument) << rate;
}
} // namespace
