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
// Twice the longest period searched at 44100 Hz, which lies an octave below 50 Hz.
constexpr int segment = 3528;

class DetectorSeam : public PitchDetector
{
public:
    using PitchDetector::combineEstimates;
    using PitchDetector::correlationPeak;
    using PitchDetector::getCorrelation;
};

double cents (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

// frames samples of a tone: a sine, or every harmonic below 0.45 times the rate at amplitude 1/k
// with scattered phases.
std::vector<float> tone (double f0, double sampleRate, int frames, bool harmonic)
{
    const int harmonics = harmonic ? static_cast<int> (0.45 * sampleRate / f0) : 1;
    std::vector<float> x (static_cast<std::size_t> (frames));
    for (int n = 0; n < frames; ++n)
    {
        double value = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            value += 0.3 / k * std::sin (2.0 * juce::MathConstants<double>::pi * k * f0 * n / sampleRate + 0.7 * k * k);
        x[static_cast<std::size_t> (n)] = static_cast<float> (value);
    }
    return x;
}

double detect (double sampleRate, const std::vector<float>& signal)
{
    PitchDetector detector;
    detector.setSampleRate (sampleRate);
    auto x = signal;
    return detector.detectPitch (x.data(), static_cast<int> (x.size()));
}

// The lag search done the slow way: every lag of the segment, normalised by the largest
// magnitude found among all of them.
struct FullEstimate
{
    std::vector<float> correlation;
    int crossing = 0;
    int lag = 0;
};

FullEstimate fullEstimate (const std::vector<float>& x, const PitchDetector& detector)
{
    const std::size_t n = x.size();
    const auto minLag = static_cast<std::size_t> (detector.getMinLag());
    const auto maxLag = static_cast<std::size_t> (detector.getMaxLag());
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
    result.lag = start < maxLag ? static_cast<int> (bestLag) : 0;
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
    return noise (segment, 5.0e-22f, 122);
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
    EXPECT_EQ (detector.getSegmentLength(), segment);
}

struct ToneCase
{
    double rate;
    double frequency;
    bool harmonic;
};

std::string toneName (const ToneCase& c)
{
    return std::to_string (static_cast<int> (c.rate)) + "Hz_" + std::to_string (static_cast<int> (c.frequency * 100.0))
        + (c.harmonic ? "_harmonic" : "_sine");
}

void PrintTo (const ToneCase& c, std::ostream* os)
{
    *os << toneName (c);
}

// Every frequency at every rate where keep says so, as a sine and, where a second harmonic fits,
// as a harmonic tone.
template<typename Keep>
std::vector<ToneCase> toneTable (std::initializer_list<double> frequencies, Keep keep)
{
    std::vector<ToneCase> cases;
    for (const double r : { 22050.0, 44100.0, 48000.0, 96000.0 })
        for (const double f : frequencies)
            for (const bool harmonic : { false, true })
                if (keep (r, f) && (! harmonic || 2.0 * f < 0.45 * r))
                    cases.push_back ({ r, f, harmonic });
    return cases;
}

class PitchDetectorTone : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (PitchDetectorTone, FindsTheFundamentalWithinTwoCents)
{
    const auto& c = GetParam();
    const double pitch = detect (c.rate, tone (c.frequency, c.rate, static_cast<int> (c.rate), c.harmonic));
    EXPECT_LT (std::abs (cents (pitch, c.frequency)), 2.0) << pitch << " Hz";
}

// Periods are placed between lags, and periods shorter than the shortest lag searched are found
// from their multiples, up to 10 kHz while a period spans at least four samples.
INSTANTIATE_TEST_SUITE_P (Tones, PitchDetectorTone,
                          ::testing::ValuesIn (toneTable ({ 50.0, 55.0, 82.41, 146.83, 261.63, 440.0, 698.46, 1046.5, 1600.0, 1760.0,
                                                            2349.3, 3520.0, 5000.0, 7040.0, 10000.0 },
                                                          [] (double r, double f) { return f <= r / 4.0; })),
                          [] (const auto& testCase) { return toneName (testCase.param); });

class PitchDetectorNoPitch : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (PitchDetectorNoPitch, FindsNoPitchRatherThanAWrongOne)
{
    const auto& c = GetParam();
    EXPECT_EQ (detect (c.rate, tone (c.frequency, c.rate, static_cast<int> (c.rate), c.harmonic)), 0.0);
}

// Below 50 Hz and above 10 kHz lie outside the pitches a sample can have; a period of fewer than
// four samples cannot be told from its multiples.
INSTANTIATE_TEST_SUITE_P (Tones, PitchDetectorNoPitch,
                          ::testing::ValuesIn (toneTable ({ 27.5, 30.87, 41.2, 48.0, 7040.0, 10000.0, 10500.0, 12000.0, 15000.0, 20000.0 },
                                                          [] (double r, double f)
                                                          { return f < 50.0 || (f > std::min (10000.0, r / 4.0) && f < 0.45 * r); })),
                          [] (const auto& testCase) { return toneName (testCase.param); });

TEST (PitchDetector, NoiseHasNoPitch)
{
    PitchDetector detector;
    auto x = noise (static_cast<int> (rate), 0.5f, 11);
    EXPECT_EQ (detector.detectPitch (x.data(), static_cast<int> (x.size())), 0.0);
}

TEST (PitchDetector, AllZeroSegmentYieldsTheShortestLag)
{
    PitchDetector detector;
    std::vector<float> x (segment, 0.0f);
    EXPECT_DOUBLE_EQ (detector.estimateSegment (x.data(), segment), rate / 27);
}

TEST (PitchDetector, RateChangeSetsSegmentAndLagRange)
{
    PitchDetector detector;
    EXPECT_EQ (detector.getSegmentLength(), 3528);
    EXPECT_EQ (detector.getMinLag(), 27);
    EXPECT_EQ (detector.getMaxLag(), 1764);

    detector.setSampleRate (48000.0);
    EXPECT_EQ (detector.getSegmentLength(), 3840);
    EXPECT_EQ (detector.getMinLag(), 30);
    EXPECT_EQ (detector.getMaxLag(), 1920);

    std::vector<float> x (3840, 0.0f);
    EXPECT_DOUBLE_EQ (detector.estimateSegment (x.data(), 3840), 48000.0 / 30);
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
                : part.frequency < 0.0              ? noise (segment, amplitude, static_cast<unsigned int> (x.size()))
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

class PitchDetectorQuiet : public ::testing::TestWithParam<QuietCase>
{
};

// Segments whose band-limited energy lies more than 60 dB below the loudest one's do not count. The
// quiet stretches come first: the filters run on, and a loud tone's decay would fill a quiet segment after it.
TEST_P (PitchDetectorQuiet, SegmentsWithoutEnoughEnergyDoNotCount)
{
    PitchDetector detector;
    auto x = GetParam().signal;
    const double pitch = detector.detectPitch (x.data(), static_cast<int> (x.size()));
    if (GetParam().expected == 0.0)
        EXPECT_EQ (pitch, 0.0);
    else
        EXPECT_LT (std::abs (cents (pitch, GetParam().expected)), 2.0) << pitch << " Hz";
}

INSTANTIATE_TEST_SUITE_P (
    Signals, PitchDetectorQuiet,
    ::testing::Values (QuietCase { "allSilence", stretches ({ { 0.0, 0.0, 6 } }), 0.0 },
                       QuietCase { "silentHeadAndTail", stretches ({ { 0.0, 0.0, 3 }, { 440.0, 0.0, 2 }, { 0.0, 0.0, 5 } }), 440.0 },
                       QuietCase { "noiseFloor", stretches ({ { -1.0, -54.0, 3 }, { 440.0, 0.0, 2 }, { -1.0, -54.0, 5 } }), 440.0 },
                       QuietCase { "quieterBy58dB", stretches ({ { 110.0, -58.0, 2 }, { 440.0, 0.0, 2 } }), 0.5 * (440.0 + 110.0) },
                       QuietCase { "quieterBy62dB", stretches ({ { 110.0, -62.0, 2 }, { 440.0, 0.0, 2 } }), 440.0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

struct CombinationCase
{
    std::vector<double> estimates;
    double expected;
};

class PitchDetectorCombination : public ::testing::TestWithParam<CombinationCase>
{
};

TEST_P (PitchDetectorCombination, AveragesEstimatesNearTheirMedian)
{
    EXPECT_DOUBLE_EQ (DetectorSeam::combineEstimates (GetParam().estimates), GetParam().expected);
}

// Outliers lie further than three median absolute deviations from the median. A vibrato swings
// evenly around its pitch and keeps all its estimates, also when a sharp attack shifts the median.
INSTANTIATE_TEST_SUITE_P (Estimates, PitchDetectorCombination,
                          ::testing::Values (CombinationCase { {}, 0.0 }, CombinationCase { { 220.0 }, 220.0 },
                                             CombinationCase { { 300.0, 100.0, 102.0, 101.0 }, 101.0 },
                                             CombinationCase { { 100.0, 101.0, 102.0 }, 101.0 },
                                             CombinationCase { { 200.0, 100.0 }, 150.0 },
                                             CombinationCase { { 41.0, 82.0, 41.0, 41.0, 123.0, 41.0 }, 41.0 },
                                             CombinationCase { { 95.0, 105.0, 95.0, 105.0, 95.0, 105.0, 106.0, 112.0 }, 102.25 }));

class PitchDetectorFilter : public ::testing::TestWithParam<double>
{
};

TEST_P (PitchDetectorFilter, BufferHoldsTheBandLimitedSignalAfterwards)
{
    const double f = GetParam();
    const float amplitude = 0.5f;
    const int remainder = 100;
    PitchDetector detector;
    auto x = samplefiles::sine (f, rate, 2 * segment + remainder, amplitude);
    const auto original = x;
    detector.detectPitch (x.data(), static_cast<int> (x.size()));

    // The filters start cleared and run on from one segment into the next: after half a segment
    // the response is steady throughout.
    const auto response = bandResponse (f);
    const double omega = 2.0 * juce::MathConstants<double>::pi * f / rate;
    for (int n = segment / 2; n < 2 * segment; ++n)
    {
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
    EXPECT_GE (fullEstimate (x, detector).crossing, detector.getMaxLag()) << "the segment still tests what it should";
}

struct CorrelationCase
{
    const char* name;
    std::vector<float> segment;
};

class PitchDetectorCorrelation : public ::testing::TestWithParam<CorrelationCase>
{
};

TEST_P (PitchDetectorCorrelation, EqualsTheFullAutocorrelation)
{
    DetectorSeam detector;
    auto x = GetParam().segment;
    const int peak = detector.correlationPeak (x.data(), static_cast<int> (x.size()));
    const auto full = fullEstimate (x, detector);

    EXPECT_EQ (peak, full.lag);
    for (std::size_t lag = 0; lag <= static_cast<std::size_t> (detector.getMaxLag()); ++lag)
        ASSERT_EQ (detector.getCorrelation()[lag], full.correlation[lag]) << "lag " << lag;
}

INSTANTIATE_TEST_SUITE_P (
    Segments, PitchDetectorCorrelation,
    ::testing::Values (CorrelationCase { "noise", noise (segment, 1.0f, 1) }, CorrelationCase { "quietNoise", noise (segment, 1.0e-3f, 2) },
                       CorrelationCase { "subnormalNoise", noise (segment, 1.0e-21f, 3) },
                       CorrelationCase { "crossingBeyondMaxLag", crossingBeyondMaxLag() }, CorrelationCase { "chord", chord (segment) },
                       CorrelationCase { "allZero", std::vector<float> (segment, 0.0f) },
                       CorrelationCase { "impulseAtEnd", impulseAtEnd (segment) }, CorrelationCase { "longSegment", noise (5001, 1.0f, 4) },
                       CorrelationCase { "shortSegment", noise (500, 1.0f, 5) },
                       CorrelationCase { "oneSample", std::vector<float> { 0.5f } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
