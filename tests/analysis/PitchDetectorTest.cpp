#include "analysis/PitchDetector.h"
#include "SampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <random>

namespace
{
constexpr double rate = 44100.0;
constexpr int segment = 1764;

class DetectorSeam : public PitchDetector
{
public:
    using PitchDetector::combineEstimates;
    using PitchDetector::getCorrelation;
};

// The estimate computed the slow way: every lag of the segment, normalised by the
// largest magnitude found among all of them.
struct FullEstimate
{
    std::vector<float> correlation;
    int crossing = 0;
    double frequency = 0.0;
};

FullEstimate fullEstimate (const std::vector<float>& x, double sampleRate)
{
    const std::size_t n = x.size();
    const auto minLag = static_cast<std::size_t> (sampleRate / 1600.0);
    const auto maxLag = static_cast<std::size_t> (sampleRate / 50.0);
    FullEstimate result;
    auto& r = result.correlation;
    r.assign (std::max (n, maxLag + 1), 0.0f);
    for (std::size_t lag = 0; lag < n; ++lag)
    {
        float sum = 0.0f;
        for (std::size_t k = 0; k + lag < n; ++k)
            sum += x[k] * x[k + lag];
        r[lag] = sum * (1.0f / static_cast<float> (n));
    }

    float largest = 0.0f;
    for (std::size_t lag = 0; lag < n; ++lag)
        largest = std::max (largest, std::abs (r[lag]));
    for (auto& value : r)
        value = largest > 0.0f ? value / largest : 0.0f;

    std::size_t crossing = 0;
    for (std::size_t c = 0; c + 1 < n; ++c)
    {
        if (r[c] >= 0.0f && r[c + 1] < 0.0f)
        {
            crossing = c;
            break;
        }
    }
    result.crossing = static_cast<int> (crossing);

    const std::size_t start = std::max (crossing, minLag);
    float best = -1.0f;
    std::size_t bestLag = 0;
    for (std::size_t lag = start; lag < maxLag; ++lag)
    {
        if (r[lag] > best)
        {
            best = r[lag];
            bestLag = lag;
        }
    }
    result.frequency = start < maxLag && bestLag > 0 ? sampleRate / static_cast<double> (bestLag) : 0.0;
    return result;
}

std::vector<float> noise (int n, float scale, unsigned int seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-scale, scale);
    std::vector<float> x (static_cast<std::size_t> (n));
    for (auto& value : x)
        value = uniform (random);
    return x;
}

// Products this small are mostly flushed to zero, which leaves the first negative value (found by
// a search over seeds) beyond the longest lag.
std::vector<float> crossingBeyondMaxLag()
{
    return noise (segment, 3.5e-22f, 29);
}

std::vector<float> impulseAtEnd (int n)
{
    std::vector<float> x (static_cast<std::size_t> (n), 0.0f);
    x.back() = 1.0f;
    return x;
}

std::vector<float> chord (int n)
{
    auto x = noise (n, 0.05f, 7);
    for (const double f : { 100.0, 250.0, 700.0 })
    {
        const auto partial = samplefiles::sine (f, rate, n, 0.3f);
        std::transform (x.begin(), x.end(), partial.begin(), x.begin(), std::plus<float>());
    }
    return x;
}

// Response at f of the second-order bilinear-transform Butterworth sections (Q = 1/sqrt 2):
// s = j tan (pi f / rate) / tan (pi fc / rate) in the analog prototypes 1 / (s^2 + sqrt 2 s + 1)
// and s^2 / (s^2 + sqrt 2 s + 1).
std::complex<double> bandResponse (double f)
{
    const auto warped = [] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / rate); };
    const auto denominator = [] (std::complex<double> s) { return s * s + std::sqrt (2.0) * s + 1.0; };
    const std::complex<double> low (0.0, warped (f) / warped (1600.0));
    const std::complex<double> high (0.0, warped (f) / warped (50.0));
    return 1.0 / denominator (low) * (high * high / denominator (high));
}
} // namespace

TEST (PitchDetector, ShorterThanOneSegmentYieldsNothing)
{
    PitchDetector detector;
    auto x = samplefiles::sine (440.0, rate, segment - 1);
    EXPECT_EQ (detector.detectPitch (x.data(), segment - 1), 0.0);
}

struct SineCase
{
    double frequency;
    int lag;
};

class PitchDetectorSine : public ::testing::TestWithParam<SineCase> {};

TEST_P (PitchDetectorSine, OneSegmentYieldsTheRateOverTheBestLag)
{
    PitchDetector detector;
    auto x = samplefiles::sine (GetParam().frequency, rate, segment);
    EXPECT_DOUBLE_EQ (detector.detectPitch (x.data(), segment), rate / GetParam().lag);
}

INSTANTIATE_TEST_SUITE_P (Sines, PitchDetectorSine,
                          ::testing::Values (SineCase { 440.0, 100 }, SineCase { 110.0, 401 }, SineCase { 1000.0, 44 }));

TEST (PitchDetector, AllZeroSegmentYieldsTheShortestLag)
{
    PitchDetector detector;
    std::vector<float> x (segment, 0.0f);
    EXPECT_DOUBLE_EQ (detector.estimateSegment (x.data(), segment), rate / 27);
}

TEST (PitchDetector, RateChangeSetsSegmentAndLagRange)
{
    PitchDetector detector;
    EXPECT_EQ (detector.getSegmentLength(), 1764);
    EXPECT_EQ (detector.getMinLag(), 27);
    EXPECT_EQ (detector.getMaxLag(), 882);

    detector.setSampleRate (48000.0);
    EXPECT_EQ (detector.getSegmentLength(), 1920);
    EXPECT_EQ (detector.getMinLag(), 30);
    EXPECT_EQ (detector.getMaxLag(), 960);

    std::vector<float> x (1920, 0.0f);
    EXPECT_DOUBLE_EQ (detector.estimateSegment (x.data(), 1920), 48000.0 / 30);
}

TEST (PitchDetector, UnusableRateDetectsNothing)
{
    for (const double badRate : { 0.0, -44100.0, 3200.0, std::nan (""), 1.0e300 })
    {
        PitchDetector detector;
        detector.setSampleRate (badRate);
        std::vector<float> x (4000, 0.0f);
        EXPECT_EQ (detector.getSegmentLength(), 0) << badRate;
        EXPECT_EQ (detector.detectPitch (x.data(), 4000), 0.0) << badRate;
    }
}

namespace
{
// Whole segments, each a sine that starts at phase 0 (or silence, or a noise floor) at a level in dB.
struct Stretch
{
    double frequency; // 0: digital silence, < 0: white noise
    double levelDb;
    int segments;
};

std::vector<float> stretches (std::initializer_list<Stretch> parts)
{
    std::vector<float> x;
    for (const auto& part : parts)
    {
        const auto amplitude = static_cast<float> (0.5 * std::pow (10.0, part.levelDb / 20.0));
        for (int s = 0; s < part.segments; ++s)
        {
            const auto piece = part.frequency > 0.0 ? samplefiles::sine (part.frequency, rate, segment, amplitude)
                             : part.frequency < 0.0 ? noise (segment, amplitude, static_cast<unsigned int> (x.size()))
                                                    : std::vector<float> (segment, 0.0f);
            x.insert (x.end(), piece.begin(), piece.end());
        }
    }
    return x;
}
} // namespace

struct QuietCase
{
    const char* name;
    std::vector<float> signal;
    double expected;
};

class PitchDetectorQuiet : public ::testing::TestWithParam<QuietCase> {};

// A sine segment alone yields 441 Hz at 440 and rate / 401 at 110 (see above); segments whose
// band-limited energy lies more than 60 dB below the loudest one's do not count.
TEST_P (PitchDetectorQuiet, SegmentsWithoutEnoughEnergyDoNotCount)
{
    PitchDetector detector;
    auto x = GetParam().signal;
    EXPECT_DOUBLE_EQ (detector.detectPitch (x.data(), static_cast<int> (x.size())), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Signals, PitchDetectorQuiet,
    ::testing::Values (
        QuietCase { "allSilence", stretches ({ { 0.0, 0.0, 6 } }), 0.0 },
        QuietCase { "silentHeadAndTail", stretches ({ { 0.0, 0.0, 3 }, { 440.0, 0.0, 2 }, { 0.0, 0.0, 5 } }), 441.0 },
        QuietCase { "noiseFloor", stretches ({ { -1.0, -54.0, 3 }, { 440.0, 0.0, 2 }, { -1.0, -54.0, 5 } }), 441.0 },
        QuietCase { "quieterBy58dB", stretches ({ { 440.0, 0.0, 2 }, { 110.0, -58.0, 2 } }), 0.5 * (441.0 + rate / 401) },
        QuietCase { "quieterBy62dB", stretches ({ { 440.0, 0.0, 2 }, { 110.0, -62.0, 2 } }), 441.0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct CombinationCase
{
    std::vector<double> estimates;
    double expected;
};

class PitchDetectorCombination : public ::testing::TestWithParam<CombinationCase> {};

TEST_P (PitchDetectorCombination, AveragesEstimatesWithinOneDeviationOfTheMedian)
{
    EXPECT_DOUBLE_EQ (DetectorSeam::combineEstimates (GetParam().estimates), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Estimates, PitchDetectorCombination,
                          ::testing::Values (CombinationCase { {}, 0.0 },
                                             CombinationCase { { 220.0 }, 220.0 },
                                             CombinationCase { { 300.0, 100.0, 102.0, 101.0 }, 101.0 },
                                             CombinationCase { { 100.0, 101.0, 102.0 }, 101.0 },
                                             CombinationCase { { 200.0, 100.0 }, 150.0 }));

class PitchDetectorFilter : public ::testing::TestWithParam<double> {};

TEST_P (PitchDetectorFilter, BufferHoldsTheBandLimitedSignalAfterwards)
{
    const double f = GetParam();
    const float amplitude = 0.5f;
    const int remainder = 100;
    PitchDetector detector;
    auto x = samplefiles::sine (f, rate, 2 * segment + remainder, amplitude);
    const auto original = x;
    detector.detectPitch (x.data(), static_cast<int> (x.size()));

    // Every segment starts from a cleared filter; by its second half the response is steady.
    const auto response = bandResponse (f);
    const double omega = 2.0 * juce::MathConstants<double>::pi * f / rate;
    for (int n = 0; n < 2 * segment; ++n)
    {
        if (n % segment < segment / 2)
            continue;
        const double expected = amplitude * std::abs (response) * std::sin (omega * n + std::arg (response));
        ASSERT_NEAR (x[static_cast<std::size_t> (n)], expected, 0.02 * amplitude) << "sample " << n;
    }
    EXPECT_TRUE (std::equal (x.end() - remainder, x.end(), original.end() - remainder)) << "the remainder is left as it was";
}

INSTANTIATE_TEST_SUITE_P (Frequencies, PitchDetectorFilter, ::testing::Values (30.0, 440.0, 5000.0));

TEST (PitchDetector, FirstZeroCrossingBeyondTheLongestLagYieldsNothing)
{
    PitchDetector detector;
    auto x = crossingBeyondMaxLag();
    EXPECT_EQ (detector.estimateSegment (x.data(), segment), 0.0);
    EXPECT_GE (fullEstimate (x, rate).crossing, detector.getMaxLag()) << "the segment still tests what it should";
}

struct CorrelationCase
{
    const char* name;
    std::vector<float> segment;
};

class PitchDetectorCorrelation : public ::testing::TestWithParam<CorrelationCase> {};

TEST_P (PitchDetectorCorrelation, EqualsTheFullAutocorrelation)
{
    DetectorSeam detector;
    auto x = GetParam().segment;
    const double estimate = detector.estimateSegment (x.data(), static_cast<int> (x.size()));
    const auto full = fullEstimate (x, rate);

    EXPECT_EQ (estimate, full.frequency);
    for (std::size_t lag = 0; lag <= static_cast<std::size_t> (detector.getMaxLag()); ++lag)
        ASSERT_EQ (detector.getCorrelation()[lag], full.correlation[lag]) << "lag " << lag;
}

INSTANTIATE_TEST_SUITE_P (Segments, PitchDetectorCorrelation,
                          ::testing::Values (CorrelationCase { "noise", noise (segment, 1.0f, 1) },
                                             CorrelationCase { "quietNoise", noise (segment, 1.0e-3f, 2) },
                                             CorrelationCase { "subnormalNoise", noise (segment, 1.0e-21f, 3) },
                                             CorrelationCase { "crossingBeyondMaxLag", crossingBeyondMaxLag() },
                                             CorrelationCase { "chord", chord (segment) },
                                             CorrelationCase { "allZero", std::vector<float> (segment, 0.0f) },
                                             CorrelationCase { "impulseAtEnd", impulseAtEnd (segment) },
                                             CorrelationCase { "longSegment", noise (3001, 1.0f, 4) },
                                             CorrelationCase { "shortSegment", noise (500, 1.0f, 5) },
                                             CorrelationCase { "oneSample", std::vector<float> { 0.5f } }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
