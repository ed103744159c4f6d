#include "SamplePitchEstimator.h"

#include "PitchDetector.h"

double SamplePitchEstimator::estimate (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        return 0.0;

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, length);
    if (! reader->read (&buffer, 0, length, 0, true, true))
        return 0.0;

    PitchDetector detector;
    detector.setSampleRate (reader->sampleRate);
    return detector.detectPitch (buffer.getWritePointer (0), length);
}
