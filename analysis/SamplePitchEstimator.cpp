#include "SamplePitchEstimator.h"

#include "PitchDetector.h"

namespace
{
constexpr int framesPerRead = 1 << 16;
} // namespace

double SamplePitchEstimator::estimate (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return 0.0;
    return estimate (*reader, [] { return false; }).value_or (0.0);
}

std::optional<double> SamplePitchEstimator::estimate (juce::AudioFormatReader& reader, const std::function<bool()>& shouldStop)
{
    if (reader.numChannels == 0 || reader.lengthInSamples <= 0 || reader.lengthInSamples > std::numeric_limits<int>::max())
        return std::nullopt;

    // Read in pieces, so that a caller that goes away need not wait for a long file.
    const auto length = (int) reader.lengthInSamples;
    juce::AudioBuffer<float> buffer (1, length);
    for (int start = 0; start < length; start += framesPerRead)
    {
        if (shouldStop())
            return std::nullopt;
        const int frames = juce::jmin (framesPerRead, length - start);
        if (! reader.read (&buffer, start, frames, start, true, false))
            return std::nullopt;
    }

    PitchDetector detector;
    detector.setSampleRate (reader.sampleRate);
    return detector.detectPitch (buffer.getWritePointer (0), length);
}
