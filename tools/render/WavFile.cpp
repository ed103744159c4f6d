/*
 * Saves a whole buffer in one call, keeping hold of the stream until a writer exists to take it.
 */
#include "WavFile.h"

bool WavFile::write (const juce::AudioBuffer<float>& buffer, double sampleRate, const juce::File& file)
{
    // JUCE opens an existing file at its end, so old contents would otherwise stay in front.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
