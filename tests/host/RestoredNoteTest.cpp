// A project that names a recorded instrument note by the path the platform spells (on Windows a
// drive letter and backslashes), restored as a host restores it: the plug-in keeps the path as given,
// finds the file, and plays the note at the recording's own pitch, transposed by the key. The host
// restores on its message thread and plays as soon as the restore returns, on that thread or another.
#include "HostedState.h"
#include "NoteSpectrum.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#if defined(_WIN32) && ! defined(_WIN64)
#include <float.h>
#endif

using namespace notespectrum;

namespace
{
const juce::File notes (GLOSSOLARIA_TEST_NOTES);
const juce::String noteFile ("piano.wav");
constexpr double hostRate = 48000.0;
constexpr int blockSize = 480;
// Both spectra are read over the same stretch of the note, after its attack.
constexpr double spanStart = 0.1, spanEnd = 0.6;

/** The plug-in's output for `seconds` after a note-on at the first sample, processed on this thread. */
juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, int note, double seconds)
{
    juce::AudioBuffer<float> output (2, (int) (seconds * hostRate)), block (2, blockSize);
    for (int start = 0; start + blockSize <= output.getNumSamples(); start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        block.clear();
        instance.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, blockSize);
    }
    return output;
}

/** process() between preparing and releasing the instance on this thread, as a host's message
    thread does; on a thread of its own, as a host's audio thread, if asked. */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, int note, double seconds, bool onAnotherThread = false)
{
    instance.prepareToPlay (hostRate, blockSize);
    juce::AudioBuffer<float> output;
    if (onAnotherThread)
        std::thread ([&] { output = process (instance, note, seconds); }).join();
    else
        output = process (instance, note, seconds);
    instance.releaseResources();
    return output;
}

/** The largest difference between two outputs from start to end seconds. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double start, double end)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (auto i = (int) (start * hostRate); i < (int) (end * hostRate); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

juce::String restoredPath (const PluginHost& host, juce::AudioPluginInstance& instance)
{
    const auto blob = host.pluginBlob (instance);
    if (blob.getSize() < 9)
        return {};
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
    return xml != nullptr ? xml->getStringAttribute ("LastSamplePath") : juce::String();
}

class RestoredNote : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (RestoredNote, PlaysTheRecordedNoteAtItsOwnPitchAnOctaveUp)
{
    const auto file = notes.getChildFile (noteFile);
    const auto path = file.getFullPathName();
#if JUCE_WINDOWS
    ASSERT_EQ (path.substring (1, 3), ":\\") << path;
#endif
    const int note = midiNoteOf (notes, noteFile);
    ASSERT_GT (note, 0) << "no " << noteFile << " in " << notes.getFullPathName() << " (target fixture_notes)";
    double noteRate = 0.0;
    const auto recorded = readNote (file, noteRate);
    ASSERT_GT (recorded.getNumSamples(), (int) (spanEnd * noteRate));
    const double nominal = juce::MidiMessage::getMidiNoteInHertz (note);
    const auto own = spectralPeak (monoSpan (recorded, noteRate, spanStart, spanEnd), noteRate, nominal);

    PluginHost host (GetParam());
    auto instance = host.instantiate (hostRate, blockSize);
    ASSERT_NE (instance, nullptr);
    const auto unanalysed = play (*instance, note + 12, 0.1);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (unanalysed.getMagnitude (channel, 0, unanalysed.getNumSamples()), 0.0f);

    host.restoreBlob (*instance, hostedstate::sampleState (file, nominal, 0.8 * nominal));
    EXPECT_EQ (restoredPath (host, *instance), path);

    // Played on the thread that made and restored the instance, as soon as the restore returns, its
    // x87 unit at single precision as graphics libraries leave it on 32-bit Windows.
#if defined(_WIN32) && ! defined(_WIN64)
    const unsigned int savedControl = _controlfp (0, 0);
    _controlfp (_PC_24, _MCW_PC);
#endif
    const auto output = play (*instance, note + 12, spanEnd + 0.1);
#if defined(_WIN32) && ! defined(_WIN64)
    _controlfp (savedControl, _MCW_PC);
#endif
    const auto sounded = spectralPeak (monoSpan (output, hostRate, spanStart, spanEnd), hostRate, 2.0 * nominal);
    // The key an octave above the state's pitch doubles every partial. Two cents is well below what
    // a listener hears (about five); a wrong key, or a mix-up of the recording's rate and the host's
    // (147 cents), is far outside.
    EXPECT_NEAR (cents (sounded.frequency, 2.0 * own.frequency), 0.0, 2.0)
        << "recorded " << own.frequency << " Hz, sounded " << sounded.frequency << " Hz";
    // At velocity 1 the partials keep their recorded strength; a tenth is left to the analysis's estimate.
    EXPECT_NEAR (sounded.amplitude, own.amplitude, 0.1 * own.amplitude);

    // The same note on another thread is the same sound, once the first one's release has faded.
    const auto elsewhere = play (*instance, note + 12, spanEnd + 0.1, true);
    EXPECT_LT (largestDifference (output, elsewhere, spanStart, spanEnd), 1.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (Formats, RestoredNote, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });
