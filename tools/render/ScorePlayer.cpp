/*
 * Takes a processor through prepare, process and release, handing each block to the sink as soon
 * as it is rendered. One cursor walks the events once, which works only because the score is
 * sorted by position.
 */
#include "ScorePlayer.h"

ScorePlayer::ScorePlayer (juce::AudioProcessor& audioProcessor, double rate, int samplesPerBlock)
    : processor (audioProcessor),
      sampleRate (rate),
      blockSize (samplesPerBlock)
{
}

bool ScorePlayer::play (const Score& score, juce::int64 length, const Sink& sink, const std::function<void (double)>& progress)
{
    // The processor works in place, so the buffer needs room for its inputs and its outputs.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    const auto& events = score.getEvents();
    auto next = events.begin();

    processor.prepareToPlay (sampleRate, blockSize);
    bool completed = true;
    for (juce::int64 start = 0; start < length && completed; start += blockSize)
    {
        const int count = static_cast<int> (std::min<juce::int64> (blockSize, length - start));
        midi.clear();
        // Offsets count from the block's start: with blocks of 512, an event at 1300 falls in the
        // block from 1024, at 276.
        for (; next != events.end() && next->position < start + count; ++next)
            midi.addEvent (next->message, static_cast<int> (next->position - start));

        block.setSize (channels, count, false, false, true);
        block.clear();
        processor.processBlock (block, midi);
        completed = sink (block, count);
        progress (static_cast<double> (start + count) / static_cast<double> (length));
    }
    processor.releaseResources();
    return completed;
}
