#include "SampleFile.h"

#include <filesystem>

std::unique_ptr<juce::AudioFormatReader> SampleFile::open (juce::AudioFormatManager& formatManager, const juce::File& file,
                                                           juce::String* problem)
{
    const auto fail = [problem] (const juce::String& what) -> std::unique_ptr<juce::AudioFormatReader> {
        if (problem != nullptr)
            *problem = what;
        return nullptr;
    };

    if (! file.exists())
        return fail ("does not exist");
    // Opening a pipe or a device waits for a writer that may never come, and cannot be interrupted.
    if (! isRegularFile (file))
        return fail ("is not a regular file");

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
        return fail ("is not in an audio format we read (" + formatNames (formatManager) + ")");

    boundLength (*reader, file.getSize());
    if (const auto what = formatProblem (*reader); what.isNotEmpty())
        return fail (what);
    return reader;
}

bool SampleFile::isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

// Readers of many channels read no frames per chunk and loop forever; very high rates make the
// pitch estimate take minutes.
juce::String SampleFile::formatProblem (const juce::AudioFormatReader& reader)
{
    if (reader.numChannels == 0 || reader.numChannels > mostChannels)
        return "has " + juce::String (reader.numChannels) + " channels; 1 to " + juce::String (mostChannels) + " are read";
    if (! (reader.sampleRate >= lowestRate && reader.sampleRate <= highestRate))
        return "has a sample rate of " + juce::String (reader.sampleRate) + " Hz, outside " + juce::String (lowestRate)
               + " to " + juce::String (highestRate) + " Hz";
    if (reader.lengthInSamples <= 0)
        return "holds no audio";
    if (reader.lengthInSamples > mostFrames)
        return "is too long: " + juce::String (reader.lengthInSamples) + " frames, at most " + juce::String (mostFrames) + " are read";
    return {};
}

juce::String SampleFile::formatNames (const juce::AudioFormatManager& formatManager)
{
    juce::StringArray names;
    for (const auto* format : formatManager)
        names.add (format->getFormatName().upToLastOccurrenceOf (" file", false, true));
    return names.joinIntoString (", ");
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
