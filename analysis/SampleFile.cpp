#include "SampleFile.h"

#include <filesystem>

std::unique_ptr<juce::AudioFormatReader> SampleFile::open (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    // Opening a pipe or a device waits for a writer that may never come, and cannot be interrupted.
    if (! isRegularFile (file))
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return nullptr;

    boundLength (*reader, file.getSize());
    if (! hasUsableFormat (*reader))
        reader.reset();
    return reader;
}

bool SampleFile::isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

// Readers of many channels read no frames per chunk and loop forever; very high rates make the
// pitch estimate take minutes.
bool SampleFile::hasUsableFormat (const juce::AudioFormatReader& reader)
{
    return reader.numChannels > 0 && reader.numChannels <= mostChannels
           && reader.sampleRate >= lowestRate && reader.sampleRate <= highestRate
           && reader.lengthInSamples > 0 && reader.lengthInSamples <= mostFrames;
}

// The readers of uncompressed files take the frame count from the header and make up silence for
// frames the file lacks; compressed files are held to the memory budget alone.
void SampleFile::boundLength (juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto format = reader.getFormatName();
    if (format != juce::WavAudioFormat().getFormatName() && format != juce::AiffAudioFormat().getFormatName())
        return;

    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * ((reader.bitsPerSample + 7) / 8);
    if (bytesPerFrame > 0)
        reader.lengthInSamples = std::min (reader.lengthInSamples, fileBytes / bytesPerFrame);
}
