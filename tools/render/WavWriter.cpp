/*
 * Applies the gain to each block, writes it to a pending file and counts peaks and clipped samples
 * on the way. Silence is only counted until a later sound proves it belongs inside the render, and
 * writeSilence() then puts it in the file first. open() must succeed before write(), and finish()
 * comes last because it gives up the writer.
 */
#include "WavWriter.h"

#include <algorithm>

WavWriter::WavWriter (const juce::File& destination, double rate, int channels, int bits)
    : file (destination),
      sampleRate (rate),
      numChannels (channels),
      bitsPerSample (bits)
{
}

juce::String WavWriter::open()
{
    if (auto error = file.open(); error.isNotEmpty())
        return error;
    writer.reset (juce::WavAudioFormat().createWriterFor (file.stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    if (writer == nullptr)
        return "cannot write " + file.getDestination().getFullPathName() + " as a " + juce::String (bitsPerSample) + "-bit WAV file";
    file.stream.release(); // the writer owns it now
    return {};
}

bool WavWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    const auto& audio = scaled (block, numSamples);
    // Walks back to the last frame with a non-zero sample in any channel. If frame 299 of 512 is
    // the last to sound, 300 frames are written and 212 held. Only exact zeros count as silence,
    // so a faint tail is kept.
    int sounding = numSamples;
    while (sounding > 0)
    {
        bool silent = true;
        for (int channel = 0; channel < audio.getNumChannels() && silent; ++channel)
            silent = audio.getSample (channel, sounding - 1) == 0.0f;
        if (! silent)
            break;
        --sounding;
    }
    if (sounding == 0)
    {
        heldSilence += numSamples;
        return true;
    }

    // Silence held from earlier blocks now lies between two sounds, so it has to go in before this
    // block.
    if (! writeSilence (heldSilence) || ! writer->writeFromAudioSampleBuffer (audio, 0, sounding))
        return false;
    written += sounding;
    heldSilence = numSamples - sounding;
    measure (audio, sounding);
    return true;
}

// At unity gain the caller's own buffer comes back uncopied; otherwise the result lives in scratch
// and lasts until the next call.
const juce::AudioBuffer<float>& WavWriter::scaled (const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (gain == 1.0f)
        return audio;
    scratch.setSize (audio.getNumChannels(), numSamples, false, false, true);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        scratch.copyFrom (channel, 0, audio.getReadPointer (channel), numSamples, gain);
    return scratch;
}

void WavWriter::measure (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const float blockPeak = audio.getMagnitude (0, numSamples);
    peak = std::max (peak, blockPeak);
    // Float samples may exceed 1.0 unharmed, and a block whose peak is within range has nothing to
    // count.
    if (bitsPerSample == 32 || blockPeak <= 1.0f)
        return;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float* x = audio.getReadPointer (channel);
        clipped += std::count_if (x, x + numSamples, [] (float sample) { return std::abs (sample) > 1.0f; });
    }
}

juce::String WavWriter::finish (juce::int64 minimumLength)
{
    // With 40000 frames written, 20000 held and a minimum of 48000, 8000 are added. Once the
    // minimum is passed the difference is zero or negative and writeSilence() adds nothing.
    if (! writeSilence (std::min (heldSilence, minimumLength - written)))
        return "cannot write " + file.getDestination().getFullPathName() + " (is the disk full?)";
    writer.reset(); // completes the header and closes the file
    return file.commit();
}

bool WavWriter::writeSilence (juce::int64 frames)
{
    if (frames <= 0)
        return true;
    constexpr int chunk = 4096;
    juce::AudioBuffer<float> silence (numChannels, chunk);
    silence.clear();
    for (juce::int64 left = frames; left > 0; left -= chunk)
    {
        const int count = static_cast<int> (std::min<juce::int64> (chunk, left));
        if (! writer->writeFromAudioSampleBuffer (silence, 0, count))
            return false;
        written += count;
    }
    heldSilence = 0;
    return true;
}
