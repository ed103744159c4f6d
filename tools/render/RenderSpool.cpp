/*
 * Parks a render on disk as raw interleaved floats and later feeds it back to a sink in blocks.
 * open() has to succeed first, then write() may run many times, gathering peak and length as it
 * goes. replay() closes the output stream before it reads, so nothing can be written or replayed
 * after it.
 */
#include "RenderSpool.h"

namespace
{
constexpr int replayBlock = 4096;
}

RenderSpool::RenderSpool (const juce::File& file, int channels) : destination (file), numChannels (channels)
{
}

juce::String RenderSpool::open()
{
    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! stream->failedToOpen())
        return {};
    // The reason is copied out before the stream that holds it goes.
    const auto reason = stream->getStatus().getErrorMessage();
    stream.reset();
    return "cannot write beside " + destination.getFullPathName() + ": " + reason;
}

bool RenderSpool::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    // Sample i of a channel lands at i * numChannels + channel: in stereo, frame 3 fills slots 6
    // and 7.
    frames.resize ((std::size_t) (numSamples * numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float* x = audio.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
            frames[(std::size_t) (i * numChannels + channel)] = x[i];
    }
    peak = std::max (peak, audio.getMagnitude (0, numSamples));
    length += numSamples;
    return stream->write (frames.data(), frames.size() * sizeof (float));
}

bool RenderSpool::replay (const ScorePlayer::Sink& sink, const std::function<void (double)>& progress)
{
    // Buffered samples may only meet a full disk here, so the status is read after the flush and
    // before the file is opened again for reading.
    stream->flush();
    if (! stream->getStatus().wasOk())
        return false;
    stream.reset();
    juce::FileInputStream input (temporary->getFile());
    if (input.failedToOpen())
        return false;

    juce::AudioBuffer<float> block (numChannels, replayBlock);
    frames.resize ((std::size_t) (replayBlock * numChannels));
    // An empty spool skips the loop and succeeds, which also keeps the progress fraction from
    // dividing by zero.
    for (juce::int64 start = 0; start < length; start += replayBlock)
    {
        // With 10000 frames the blocks start at 0, 4096 and 8192, and the last holds 1808.
        const int count = static_cast<int> (std::min<juce::int64> (replayBlock, length - start));
        const auto bytes = static_cast<int> ((std::size_t) (count * numChannels) * sizeof (float));
        if (input.read (frames.data(), bytes) != bytes)
            return false;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* y = block.getWritePointer (channel);
            for (int i = 0; i < count; ++i)
                y[i] = frames[(std::size_t) (i * numChannels + channel)];
        }
        if (! sink (block, count))
            return false;
        progress (static_cast<double> (start + count) / static_cast<double> (length));
    }
    return true;
}
