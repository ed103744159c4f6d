#pragma once

#include "ScorePlayer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** A whole render held at full precision in a hidden file beside its destination (not in memory: an
    hour of it is gigabytes), so that it can be scaled as a whole once its peak is known. The file
    goes when the spool does. */
class RenderSpool
{
public:
    RenderSpool (const juce::File& destination, int numChannels);

    /** Creates the file; one line saying why when the destination's folder refuses it. */
    juce::String open();

    /** Appends the first numSamples of every channel; false when the disk refuses them. */
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);

    /** The largest magnitude written. */
    float getPeak() const noexcept { return peak; }

    /** Hands everything written to the sink, in blocks and in order; progress is told the fraction
        done. False when the file cannot be read back or the sink stops. */
    bool replay (const ScorePlayer::Sink& sink, const std::function<void (double)>& progress);

private:
    juce::File destination;
    int numChannels;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream; // after temporary: closed before the file is deleted
    std::vector<float> frames; // interleaved
    juce::int64 length = 0;
    float peak = 0.0f;
};
