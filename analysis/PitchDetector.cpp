#include "PitchDetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Lags worked out together: enough independent sums to hide the adder's latency once vectorised.
// Each lag still adds its terms in index order, so its value equals the sum for that lag alone.
constexpr int lagBlock = 32;
// Keeps the segment length well inside an int.
constexpr double largestMaxLag = 1 << 28;
// Segments more than 60 dB below the loudest (in energy) are silence or a noise floor, whose
// estimates are noise: a one-shot sample's silent tail would otherwise outvote its note.
constexpr double quietestEnergyRatio = 1.0e-6;
} // namespace

PitchDetector::PitchDetector()
{
    configure();
}

void PitchDetector::setSampleRate (double rate)
{
    sampleRate = rate;
    configure();
}

int PitchDetector::getMinLag() const noexcept
{
    return segmentLength > 0 ? static_cast<int> (sampleRate / maxFrequency) : 0;
}

int PitchDetector::getMaxLag() const noexcept
{
    return segmentLength / 2;
}

void PitchDetector::configure()
{
    const double maxLag = sampleRate / minFrequency;
    if (! (sampleRate > 2.0 * maxFrequency && maxLag < largestMaxLag))
    {
        segmentLength = 0;
        return;
    }

    lowPassFilter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, maxFrequency));
    highPassFilter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, minFrequency));
    lowPassFilter.reset();
    highPassFilter.reset();
    segmentLength = 2 * static_cast<int> (maxLag);
    correlation.assign (static_cast<std::size_t> (segmentLength), 0.0f);
}

double PitchDetector::detectPitch (float* samples, int numSamples)
{
    std::vector<Segment> segments;
    if (segmentLength > 0)
        for (int start = 0; numSamples - start >= segmentLength; start += segmentLength)
            segments.push_back (measureSegment (samples + start, segmentLength));

    return combineEstimates (audibleEstimates (segments));
}

double PitchDetector::estimateSegment (float* samples, int count)
{
    return measureSegment (samples, count).estimate;
}

std::vector<double> PitchDetector::audibleEstimates (const std::vector<Segment>& segments)
{
    float loudest = 0.0f;
    for (const auto& segment : segments)
        loudest = std::max (loudest, segment.energy);

    std::vector<double> estimates;
    for (const auto& segment : segments)
        if (segment.energy > 0.0f && segment.energy >= quietestEnergyRatio * loudest && segment.estimate > 0.0)
            estimates.push_back (segment.estimate);
    return estimates;
}

PitchDetector::Segment PitchDetector::measureSegment (float* samples, int count)
{
    if (segmentLength == 0 || count < 1)
        return { 0.0, 0.0f };

    lowPassFilter.reset();
    highPassFilter.reset();
    lowPassFilter.processSamples (samples, count);
    highPassFilter.processSamples (samples, count);

    const int lags = correlate (samples, count);
    const float largest = normalise (lags);
    const int start = std::max (firstFallThroughZero (samples, count, lags, largest), getMinLag());
    if (start >= getMaxLag())
        return { 0.0, largest };

    const int best = bestLag (start);
    return { best > 0 ? sampleRate / best : 0.0, largest };
}

// The search needs lags up to maxLag - 1 and a zero crossing below maxLag needs lag maxLag; lags
// from half the segment on are also left out, which keeps the normalisation exact (see normalise).
int PitchDetector::correlate (const float* x, int n)
{
    const int needed = std::max (getMaxLag() + 1, (n + 1) / 2);
    const int lags = (needed + lagBlock - 1) / lagBlock * lagBlock;
    const auto size = static_cast<std::size_t> (std::max (lags, n));
    if (correlation.size() < size)
        correlation.resize (size);

    for (int lag = 0; lag < lags; lag += lagBlock)
        correlateBlock (x, n, lag);
    return lags;
}

void PitchDetector::correlateBlock (const float* x, int n, int firstLag)
{
    float sums[lagBlock] = {};
    const int shared = n - firstLag - (lagBlock - 1);
    for (int k = 0; k < shared; ++k)
        for (int j = 0; j < lagBlock; ++j)
            sums[j] += x[k] * x[k + firstLag + j];

    const float scale = 1.0f / static_cast<float> (n);
    for (int j = 0; j < lagBlock; ++j)
    {
        for (int k = std::max (shared, 0); k < n - firstLag - j; ++k)
            sums[j] += x[k] * x[k + firstLag + j];
        correlation[static_cast<std::size_t> (firstLag + j)] = sums[j] * scale;
    }
}

float PitchDetector::correlateLag (const float* x, int n, int lag) const
{
    float sum = 0.0f;
    for (int k = 0; k < n - lag; ++k)
        sum += x[k] * x[k + lag];
    return sum * (1.0f / static_cast<float> (n));
}

// The divisor is the largest magnitude over all lags, computed or not. By Cauchy-Schwarz no lag
// exceeds lag 0: |sum x[k] x[k+l]| <= sqrt (sum x[k]^2) sqrt (sum x[k+l]^2) <= sum x[k]^2. From half
// the segment on the two index ranges do not overlap, so |x[k] x[k+l]| <= (x[k]^2 + x[k+l]^2) / 2
// bounds such a lag by half of lag 0: a margin no single-precision rounding over fewer than 10^6
// terms can cross. The lags left out therefore never hold the maximum.
float PitchDetector::normalise (int lags)
{
    float largest = 0.0f;
    for (int lag = 0; lag < lags; ++lag)
        largest = std::max (largest, std::abs (correlation[static_cast<std::size_t> (lag)]));

    for (int lag = 0; lag < lags; ++lag)
    {
        float& value = correlation[static_cast<std::size_t> (lag)];
        value = largest > 0.0f ? value / largest : 0.0f;
    }
    return largest;
}

// Lags beyond the computed ones are worked out only while no crossing has been found: a crossing
// there lies beyond maxLag and ends the search; finding none at all means the search starts at 0.
int PitchDetector::firstFallThroughZero (const float* x, int n, int lags, float largest)
{
    for (int c = 0; c + 1 < n; ++c)
    {
        const auto next = static_cast<std::size_t> (c + 1);
        if (c + 1 >= lags)
        {
            if (largest == 0.0f)
                return 0;
            correlation[next] = correlateLag (x, n, c + 1) / largest;
        }
        if (correlation[next - 1] >= 0.0f && correlation[next] < 0.0f)
            return c;
    }
    return 0;
}

int PitchDetector::bestLag (int start) const
{
    float best = -1.0f;
    int lag = 0;
    for (int l = start; l < getMaxLag(); ++l)
    {
        if (correlation[static_cast<std::size_t> (l)] > best)
        {
            best = correlation[static_cast<std::size_t> (l)];
            lag = l;
        }
    }
    return lag;
}

double PitchDetector::combineEstimates (std::vector<double> estimates)
{
    const std::size_t n = estimates.size();
    if (n < 2)
        return n == 0 ? 0.0 : estimates.front();

    std::sort (estimates.begin(), estimates.end());
    const double mean = std::accumulate (estimates.begin(), estimates.end(), 0.0) / static_cast<double> (n);
    double squares = 0.0;
    for (const double e : estimates)
        squares += (e - mean) * (e - mean);
    const double deviation = std::sqrt (squares / static_cast<double> (n - 1));
    const double median = n % 2 == 1 ? estimates[n / 2] : 0.5 * (estimates[n / 2 - 1] + estimates[n / 2]);

    double sum = 0.0;
    int kept = 0;
    for (const double e : estimates)
    {
        if (median - deviation <= e && e <= median + deviation)
        {
            sum += e;
            ++kept;
        }
    }
    return sum / kept;
}
