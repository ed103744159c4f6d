/*
 * Estimates a sample's pitch from its first channel. The file overload opens a reader through
 * SampleFile and passes it to the reader overload, which loads the channel in pieces, turns away
 * values that are not audio and hands the rest to a PitchDetector. A failure leaves the reader
 * overload as an empty optional, which the file overload turns into 0, so there only problem tells
 * a failed read from a sound without a pitch.
 */
#include "SamplePitchEstimator.h"

#include "PitchDetector.h"
#include "SampleFile.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
constexpr int framesPerRead = 1 << 16;
} // namespace

double SamplePitchEstimator::estimate (juce::AudioFormatManager& formatManager, const juce::File& file, juce::String* problem)
{
    const auto reader = SampleFile::open (formatManager, file, problem);
    if (reader == nullptr)
        return 0.0;
    return estimate (
               *reader, [] { return false; }, problem)
        .value_or (0.0);
}

std::optional<double> SamplePitchEstimator::estimate (juce::AudioFormatReader& reader, const std::function<bool()>& shouldStop,
                                                      juce::String* problem)
{
    const auto fail = [problem] (const juce::String& what) -> std::optional<double>
    {
        if (problem != nullptr)
            *problem = what;
        return std::nullopt;
    };

    // Checked here as well, since a caller may bring a reader that SampleFile::open did not vet;
    // the cast to int below relies on these bounds.
    if (reader.numChannels == 0 || reader.lengthInSamples <= 0)
        return fail ("holds no audio");
    if (reader.lengthInSamples > SampleFile::mostFrames)
        return fail ("is too long");
    static_assert (SampleFile::mostFrames <= std::numeric_limits<int>::max());
    try
    {
        // The pitch is taken from the first channel alone, read in pieces so that a caller that
        // goes away need not wait for a long file.
        const auto length = static_cast<int> (reader.lengthInSamples);
        std::vector<float> samples (static_cast<std::size_t> (length));
        for (int start = 0; start < length; start += framesPerRead)
        {
            float* const channel = samples.data() + start;
            // A stop leaves problem untouched, unlike the failures.
            if (shouldStop())
                return std::nullopt;
            // The last piece is shorter: 100000 frames are read as 65536 and 34464.
            if (! reader.read (&channel, 1, start, juce::jmin (framesPerRead, length - start)))
                return fail ("cannot be read to its end");
        }
        if (! std::all_of (samples.begin(), samples.end(), SampleFile::isAudio))
            return fail (SampleFile::valuesOutOfRange());

        PitchDetector detector;
        detector.setSampleRate (reader.sampleRate);
        return detector.detectPitch (samples.data(), length);
    }
    catch (const std::bad_alloc&)
    {
        return fail ("does not fit in memory");
    }
}
