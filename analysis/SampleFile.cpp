#include "SampleFile.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

namespace
{
// The system's reasons start with a capital; in our lines they follow a colon.
juce::String lowerFirst (const juce::String& reason)
{
    return reason.substring (0, 1).toLowerCase() + reason.substring (1);
}

// A rate as a header gives it: whole numbers in full (8000000, not 8e+06).
juce::String hertz (double rate)
{
    return std::abs (rate) < 1.0e15 && rate == std::floor (rate) ? juce::String (static_cast<juce::int64> (rate)) : juce::String (rate);
}

// What went wrong when the entry was looked up; nothing when it was found.
std::error_code lookUpError (const juce::File& entry)
{
    std::error_code error;
    [[maybe_unused]] const auto status = std::filesystem::status (entry.getFullPathName().toStdString(), error);
    return error;
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> SampleFile::open (juce::AudioFormatManager& formatManager, const juce::File& file,
                                                           juce::String* problem)
{
    const auto fail = [problem] (const juce::String& what) -> std::unique_ptr<juce::AudioFormatReader>
    {
        if (problem != nullptr)
            *problem = what;
        return nullptr;
    };

    if (const auto what = reachProblem (file); what.isNotEmpty())
        return fail (what);
    // Opening a pipe or a device waits for a writer that may never come, and cannot be interrupted.
    if (! isRegularFile (file))
        return fail ("is not a regular file");

    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return fail ("cannot be read: " + lowerFirst (stream->getStatus().getErrorMessage()));

    // Every format tries the content in turn: names lie, or lack an extension.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return fail ("is not in an audio format we read (" + formatNames (formatManager) + ")");

    correctHeader (*reader, file.getSize());
    if (const auto what = formatProblem (*reader); what.isNotEmpty())
        return fail (what);
    return reader;
}

juce::String SampleFile::valuesOutOfRange()
{
    return juce::String::fromUTF8 ("holds sample values out of range (beyond \u00b11000, infinite or not a number)");
}

// Why the file's entry cannot be looked up, or nothing when it can.
juce::String SampleFile::reachProblem (const juce::File& file)
{
    const auto error = lookUpError (file);
    if (! error)
        return {};
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return "does not exist";
    if (error == std::errc::permission_denied)
        return "cannot be reached: no permission to enter the folder " + closedFolder (file).getFullPathName();
    return "cannot be reached: " + lowerFirst (error.message());
}

// The outermost folder on the file's path whose entries cannot be looked up.
juce::File SampleFile::closedFolder (const juce::File& file)
{
    juce::Array<juce::File> path { file };
    while (! path.getFirst().isRoot())
        path.insert (0, path.getFirst().getParentDirectory());
    for (const auto& entry : path)
        if (lookUpError (entry) == std::errc::permission_denied)
            return entry.getParentDirectory();
    return file.getParentDirectory();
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
        return "has a sample rate of " + hertz (reader.sampleRate) + " Hz, outside " + hertz (lowestRate) + " to " + hertz (highestRate)
            + " Hz";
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

// Uncompressed files' headers as written: their counts read unsigned, and no more frames than the
// file holds (the readers make up silence for the rest). Compressed files are held to the memory
// budget alone.
void SampleFile::correctHeader (juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    const auto format = reader.getFormatName();
    const bool aiff = format == juce::AiffAudioFormat().getFormatName();
    if (format != juce::WavAudioFormat().getFormatName() && ! aiff)
        return;

    // The readers take the headers' unsigned counts for signed ones: AIFF's 32-bit frame count and
    // WAV's 16-bit channel count.
    if (aiff && reader.lengthInSamples < 0)
        reader.lengthInSamples = static_cast<std::uint32_t> (reader.lengthInSamples);
    if (! aiff)
        reader.numChannels = static_cast<std::uint16_t> (reader.numChannels);

    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * ((reader.bitsPerSample + 7) / 8);
    if (bytesPerFrame > 0)
        reader.lengthInSamples = std::min (reader.lengthInSamples, fileBytes / bytesPerFrame);
}
