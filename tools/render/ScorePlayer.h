#pragma once

#include "Score.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Plays a score through an audio processor block by block, each MIDI event at its exact sample. */
class ScorePlayer
{
public:
    /** Hands on the first numSamples of a rendered block; false stops the render. */
    using Sink = std::function<bool (const juce::AudioBuffer<float>& block, int numSamples)>;

    ScorePlayer (juce::AudioProcessor& processor, double sampleRate, int blockSize);

    /** Prepares the processor, renders length samples of the score from its start and releases the
        processor; progress is told the fraction done. False when the sink stopped the render. */
    bool play (const Score& score, juce::int64 length, const Sink& sink, const std::function<void (double)>& progress);

private:
    juce::AudioProcessor& processor;
    double sampleRate;
    int blockSize;
};
