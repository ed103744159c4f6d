#include "SamplePitchEstimator.h"

#include "PitchDetector.h"
#include "SampleFile.h"

#include <algorithm>
#include <new>
#include <vector>

double SamplePitchEstimator::estimate (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    static_assert (SampleFile::mostFrames <= std::numeric_limits<int>::max());
    try
    {
        const auto reader = SampleFile::open (formatManager, file);
        if (reader == nullptr)
            return 0.0;

        // The pitch is taken from the first channel alone.
        const auto length = static_cast<int> (reader->lengthInSamples);
        std::vector<float> samples (static_cast<std::size_t> (length));
        float* const channel = samples.data();
        if (! reader->read (&channel, 1, 0, length) || ! std::all_of (samples.begin(), samples.end(), SampleFile::isAudio))
            return 0.0;

        PitchDetector detector;
        detector.setSampleRate (reader->sampleRate);
        return detector.detectPitch (samples.data(), length);
    }
    catch (const std::bad_alloc&)
    {
        return 0.0;
    }
}
