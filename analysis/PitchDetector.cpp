#include "PitchDetector.h"

#include "parameters/InstrumentParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pitches reported are those a sample may have. The lowest is also the bottom of the band the
// detector searches; the band's top is the detector's own: its period is the shortest lag searched.
constexpr double lowestPitch = InstrumentParameters::samplePitchRange.minimum;
constexpr double highestPitch = InstrumentParameters::samplePitchRange.maximum;
constexpr double bandTop = 1600.0;
// Lags worked out together: enough independent sums to hide the adder's latency once vectorised.
// Each lag still adds its terms in index order, so its value equals the sum for that lag alone.
constexpr int lagBlock = 32;
// Keeps the segment length well inside an int.
constexpr double largestMaxLag = 1 << 28;
// Segments more than 60 dB below the loudest (in energy) are silence or a noise floor, whose
// estimates are noise: a one-shot sample's silent tail would otherwise outvote its note.
constexpr double quietestEnergyRatio = 1.0e-6;
// A segment that does not repeat after its period with at least this normalised correlation has
// no period: notes, even of inharmonic bells, reach 0.8, noise stays below 0.2.
constexpr double periodicClarity = 0.5;
// A peak before the best lag whose normalised correlation reaches both of these (the second as a
// share of the best lag's) is the period, and the best lag one of its multiples.
constexpr double clearRepetition = 0.8;
constexpr double nearlyAsWell = 0.9;
// A cent: an estimate this close outside the range of pitches reported is taken for the bound it is
// within its error of.
constexpr double boundTolerance = 1.000578;
// Estimates further from their median than this many median absolute deviations are outliers.
constexpr double outlierDeviations = 3.0;
// How far (in periods) a multiple of the period may lie from where the period predicts it.
constexpr double multipleTolerance = 0.25;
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
    return segmentLength > 0 ? static_cast<int> (sampleRate / bandTop) : 0;
}

int PitchDetector::getMaxLag() const noexcept
{
    return segmentLength / 2;
}

// Periods up to an octave below the lowest pitch are searched, so that a note too low to be held
// is recognised as such rather than taken for one of its harmonics.
void PitchDetector::configure()
{
    const double maxLag = 2.0 * sampleRate / lowestPitch;
    if (! (sampleRate > 2.0 * bandTop && maxLag < largestMaxLag))
    {
        segmentLength = 0;
        return;
    }

    lowPassFilter.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, bandTop));
    highPassFilter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, lowestPitch));
    resetFilters();
    segmentLength = 2 * static_cast<int> (maxLag);
    correlation.assign (static_cast<std::size_t> (segmentLength), 0.0f);
}

// The filters run on from one segment into the next, as over one signal: restarting them would
// begin every segment with their response to a sudden onset, which can outweigh a tone they damp.
double PitchDetector::detectPitch (float* samples, int numSamples)
{
    std::vector<Segment> segments;
    resetFilters();
    if (segmentLength > 0)
    {
        for (int start = 0; numSamples - start >= segmentLength; start += segmentLength)
        {
            bandLimit (samples + start, segmentLength);
            segments.push_back (measureSegment (samples + start, segmentLength));
        }
    }
    return inRange (combineEstimates (audibleEstimates (segments)));
}

double PitchDetector::inRange (double frequency) const
{
    const double lowest = lowestPitch;
    const double highest = std::min (highestPitch, sampleRate / 4.0);
    if (frequency < lowest / boundTolerance || frequency > highest * boundTolerance)
        return 0.0;
    return juce::jlimit (lowest, highest, frequency);
}

double PitchDetector::estimateSegment (float* samples, int count)
{
    resetFilters();
    bandLimit (samples, count);
    return measureSegment (samples, count).estimate;
}

int PitchDetector::correlationPeak (float* samples, int count)
{
    resetFilters();
    bandLimit (samples, count);
    return correlateSegment (samples, count).bestLag;
}

void PitchDetector::resetFilters()
{
    lowPassFilter.reset();
    highPassFilter.reset();
}

void PitchDetector::bandLimit (float* samples, int count)
{
    if (segmentLength == 0 || count < 1)
        return;
    lowPassFilter.processSamples (samples, count);
    highPassFilter.processSamples (samples, count);
}

std::vector<double> PitchDetector::audibleEstimates (const std::vector<Segment>& segments)
{
    float loudest = 0.0f;
    for (const auto& segment : segments)
        loudest = std::max (loudest, segment.energy);

    std::vector<double> estimates;
    for (const auto& segment : segments)
        if (segment.energy > 0.0f && segment.energy >= quietestEnergyRatio * loudest && segment.estimate > 0.0
            && segment.clarity >= periodicClarity)
            estimates.push_back (segment.estimate);
    return estimates;
}

// A correlation that is negative already at lag 1 means content above a quarter of the rate, whose
// period spans too few samples to be told from its multiples: such a segment estimates half the
// rate, which lies above every pitch reported, so that it outvotes a stray estimate of another segment.
PitchDetector::Segment PitchDetector::measureSegment (const float* x, int n)
{
    const Correlated segment = correlateSegment (x, n);
    if (segment.bestLag == 0)
        return { 0.0, segment.energy, 0.0 };
    if (segment.crossing == 0)
        return { sampleRate / 2.0, segment.energy, 1.0 };
    const Peak found = period (segment);
    return { sampleRate / found.lag, segment.energy, found.height };
}

PitchDetector::Correlated PitchDetector::correlateSegment (const float* x, int n)
{
    Correlated segment;
    segment.length = n;
    if (segmentLength == 0 || n < 1)
        return segment;

    const int lags = correlate (x, n);
    segment.energy = normalise (lags);
    segment.crossing = firstFallThroughZero (x, n, lags, segment.energy);
    sumSquares (x, n);
    const int start = std::max (segment.crossing, getMinLag());
    segment.bestLag = start < getMaxLag() ? bestLag (start) : 0;
    return segment;
}

// The best lag is a whole number of samples, and where a period spans few of them its samples may
// miss the peak so that a multiple of the period correlates best, or the period may be shorter than
// the search: the period is the first peak that repeats the signal about as well as the best lag,
// of which it is a whole fraction. A parabola through its peak and the neighbours places it between
// lags, and ever further multiples of it (doubling, so that each lands on its own peak) divide the
// error of that placement by the multiple.
PitchDetector::Peak PitchDetector::period (const Correlated& segment) const
{
    const Peak best = peakNear (segment, segment.bestLag);
    Peak first = firstRepetition (segment, best);
    if (std::abs (best.lag / first.lag - std::round (best.lag / first.lag)) > multipleTolerance)
        first = best;

    double p = first.lag;
    for (int multiple = 1; first.height > 0.0;)
    {
        const int next = std::min (2 * multiple, static_cast<int> ((getMaxLag() - 1) / p));
        if (next <= multiple)
            break;
        const Peak peak = peakNear (segment, static_cast<int> (std::lround (next * p)));
        if (std::abs (peak.lag - next * p) > multipleTolerance * p || peak.height < 0.5 * first.height)
            break;
        p = peak.lag / next;
        multiple = next;
    }
    return { p, first.height };
}

// The first positive peak after the first fall through zero, when the signal repeats after it
// clearly and nearly as well as after the best lag; the best peak otherwise, also when the
// correlation never falls through zero.
PitchDetector::Peak PitchDetector::firstRepetition (const Correlated& segment, const Peak& best) const
{
    const auto at = [this] (int i) { return correlation[static_cast<std::size_t> (i)]; };
    for (int l = lowestPeakLag (segment); segment.crossing > 0 && l + 1 < best.lag; ++l)
    {
        if (at (l) > 0.0f && at (l) >= at (l - 1) && at (l) > at (l + 1))
        {
            const Peak peak = peakNear (segment, l);
            return peak.height >= std::max (clearRepetition, nearlyAsWell * best.height) ? peak : best;
        }
    }
    return best;
}

// Peaks lie after the first fall through zero, or where the search begins when there is none.
int PitchDetector::lowestPeakLag (const Correlated& segment) const
{
    return segment.crossing >= 0 ? segment.crossing + 1 : std::max (getMinLag(), 1);
}

// Climbs the normalised correlation from lag to its peak, never below the lowest lag a peak can
// have, and places the peak and its height between lags by a parabola through it and its neighbours.
PitchDetector::Peak PitchDetector::peakNear (const Correlated& segment, int lag) const
{
    const auto similarity = [&] (int l) { return this->similarity (segment, l); };
    const int first = lowestPeakLag (segment);
    const int last = std::min (getMaxLag(), segment.length - 1) - 1;
    if (last < first)
        return { static_cast<double> (lag), 0.0 };
    int l = juce::jlimit (first, last, lag);
    while (l < last && similarity (l + 1) > similarity (l))
        ++l;
    while (l > first && similarity (l - 1) > similarity (l))
        --l;

    const double before = similarity (l - 1);
    const double at = similarity (l);
    const double after = similarity (l + 1);
    const double curvature = before - 2.0 * at + after;
    if (! (curvature < 0.0))
        return { static_cast<double> (l), at };
    const double offset = juce::jlimit (-0.5, 0.5, 0.5 * (before - after) / curvature);
    return { l + offset, at - 0.25 * (before - after) * offset };
}

// The correlation at lag normalised by the energies of the two overlapping parts: 1 when the
// signal repeats exactly after lag, whatever its level and the length of the overlap.
double PitchDetector::similarity (const Correlated& segment, int lag) const
{
    if (lag <= 0)
        return lag == 0 ? 1.0 : 0.0;
    if (lag >= segment.length)
        return 0.0;
    const auto n = static_cast<std::size_t> (segment.length);
    const auto l = static_cast<std::size_t> (lag);
    const double overlap = squares[n - l] * (squares[n] - squares[l]);
    return overlap > 0.0 ? correlation[l] * static_cast<double> (segment.energy) * segment.length / std::sqrt (overlap) : 0.0;
}

void PitchDetector::sumSquares (const float* x, int n)
{
    squares.resize (static_cast<std::size_t> (n) + 1);
    squares[0] = 0.0;
    for (int k = 0; k < n; ++k)
        squares[static_cast<std::size_t> (k) + 1] = squares[static_cast<std::size_t> (k)] + static_cast<double> (x[k]) * x[k];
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
// there lies beyond maxLag and ends the search; -1 when there is none at all.
int PitchDetector::firstFallThroughZero (const float* x, int n, int lags, float largest)
{
    for (int c = 0; c + 1 < n; ++c)
    {
        const auto next = static_cast<std::size_t> (c + 1);
        if (c + 1 >= lags)
        {
            if (largest == 0.0f)
                return -1;
            correlation[next] = correlateLag (x, n, c + 1) / largest;
        }
        if (correlation[next - 1] >= 0.0f && correlation[next] < 0.0f)
            return c;
    }
    return -1;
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

// The median absolute deviation measures the spread without being inflated by the outliers
// themselves: three of it around the median keep the swings of a vibrato and drop an octave
// error or a stray segment.
double PitchDetector::combineEstimates (std::vector<double> estimates)
{
    if (estimates.empty())
        return 0.0;

    const double middle = median (estimates);
    std::vector<double> deviations;
    for (const double e : estimates)
        deviations.push_back (std::abs (e - middle));
    const double spread = outlierDeviations * median (deviations);

    double sum = 0.0;
    int kept = 0;
    for (const double e : estimates)
    {
        if (std::abs (e - middle) <= spread)
        {
            sum += e;
            ++kept;
        }
    }
    return sum / kept;
}

double PitchDetector::median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
