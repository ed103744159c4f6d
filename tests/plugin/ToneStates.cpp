/*
 * Writes sine WAV files into a temporary folder with a unique name and builds saved-state blobs
 * that point at them. tone() records each path with its frequency; frequencyAt() looks paths up
 * there, and knows a path only once its tone has been requested.
 */
#include "ToneStates.h"

#include "tests/analysis/SampleFiles.h"
#include "tests/host/HostedState.h"

namespace
{
constexpr double toneRate = 22050.0;
}

ToneStates::ToneStates()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-tones-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ToneStates::~ToneStates()
{
    folder.deleteRecursively();
}

juce::File ToneStates::tone (double frequency, double seconds)
{
    const auto file = folder.getChildFile ("tone-" + juce::String (frequency) + "-" + juce::String (seconds) + ".wav");
    // emplace yields true just for a path not yet recorded, so asking again for the same frequency
    // and length returns the existing file unchanged instead of rewriting it.
    if (frequencies.emplace (file.getFullPathName().toStdString(), frequency).second)
        samplefiles::write (file, { samplefiles::sine (frequency, toneRate, static_cast<int> (seconds * toneRate)) }, toneRate, 16);
    return file;
}

juce::MemoryBlock ToneStates::stateOf (double frequency, bool reverse)
{
    juce::XmlElement state ("Glossolaria");
    state.setAttribute ("SamplePitch", juce::String (frequency));
    state.setAttribute ("FrequencyResolution", juce::String (0.8 * frequency));
    state.setAttribute ("LastSamplePath", tone (frequency).getFullPathName());
    state.setAttribute ("Reverse", reverse ? "1" : "0");
    return hostedstate::blobOf (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

double ToneStates::frequencyAt (const std::string& path) const
{
    const auto found = frequencies.find (path);
    return found != frequencies.end() ? found->second : 0.0;
}
