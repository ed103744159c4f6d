// A project that names a recorded instrument note by the path the platform spells (on Windows a
// drive letter and backslashes), restored as a host restores it: the plug-in keeps the path as given,
// finds the file, and plays the note at the recording's own pitch, transposed by the key.
#include "HostedState.h"
#include "PluginHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
const juce::File notes (GLOSSOLARIA_TEST_NOTES);
const juce::String noteFile ("piano.wav");
constexpr double hostRate = 48000.0;
constexpr int blockSize = 480;
// Both spectra are read over the same stretch of the note, after its attack.
constexpr double spanStart = 0.1, spanEnd = 0.6;

/** The MIDI note fixtures.txt gives the file; -1 if it lists none. */
int midiNoteOf (const juce::String& fileName)
{
    juce::StringArray lines;
    notes.getChildFile ("fixtures.txt").readLines (lines);
    for (const auto& line : lines)
        if (line.upToFirstOccurrenceOf (" ", false, false) == fileName)
            return line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    return -1;
}

/** The mean of the channels from spanStart to spanEnd seconds. */
std::vector<double> monoSpan (const juce::AudioBuffer<float>& buffer, double rate)
{
    std::vector<double> mono;
    for (auto i = (int) (spanStart * rate); i < (int) (spanEnd * rate); ++i)
    {
        double sum = 0.0;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            sum += buffer.getSample (channel, i);
        mono.push_back (sum / buffer.getNumChannels());
    }
    return mono;
}

/** The amplitude of the Hann-windowed spectrum at one frequency. */
double windowedAmplitude (const std::vector<double>& samples, double rate, double frequency)
{
    std::complex<double> sum;
    double windowSum = 0.0;
    const auto n = samples.size();
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        sum += window * samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) i / rate);
        windowSum += window;
    }
    return 2.0 * std::abs (sum) / windowSum;
}

struct Peak
{
    double frequency = 0.0, amplitude = 0.0;
};

/** The strongest frequency within a quarter tone of `around`: a coarse search, then a fine one. */
Peak spectralPeak (const std::vector<double>& samples, double rate, double around)
{
    Peak best;
    const auto search = [&] (double from, double to, double step)
    {
        for (double frequency = from; frequency <= to; frequency += step)
            if (const double amplitude = windowedAmplitude (samples, rate, frequency); amplitude > best.amplitude)
                best = { frequency, amplitude };
    };
    const double quarterTone = std::pow (2.0, 1.0 / 24.0);
    search (around / quarterTone, around * quarterTone, 0.5);
    search (best.frequency - 0.5, best.frequency + 0.5, 0.01);
    return best;
}

juce::AudioBuffer<float> readNote (const juce::File& file, double& rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    rate = reader->sampleRate;
    return buffer;
}

/** The plug-in's output for `seconds` after a note-on at the first sample. */
juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, int note, double seconds)
{
    instance.prepareToPlay (hostRate, blockSize);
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
    instance.releaseResources();
    return output;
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
    const int note = midiNoteOf (noteFile);
    ASSERT_GT (note, 0) << "no " << noteFile << " in " << notes.getFullPathName() << " (target fixture_notes)";
    double noteRate = 0.0;
    const auto recorded = readNote (file, noteRate);
    ASSERT_GT (recorded.getNumSamples(), (int) (spanEnd * noteRate));
    const double nominal = juce::MidiMessage::getMidiNoteInHertz (note);
    const auto own = spectralPeak (monoSpan (recorded, noteRate), noteRate, nominal);

    PluginHost host (GetParam());
    auto instance = host.instantiate (hostRate, blockSize);
    ASSERT_NE (instance, nullptr);
    const auto unanalysed = play (*instance, note + 12, 0.1);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (unanalysed.getMagnitude (channel, 0, unanalysed.getNumSamples()), 0.0f);

    host.restoreBlob (*instance, hostedstate::sampleState (file, nominal, 0.8 * nominal));
    EXPECT_EQ (restoredPath (host, *instance), path);

    const auto output = play (*instance, note + 12, spanEnd + 0.1);
    const auto sounded = spectralPeak (monoSpan (output, hostRate), hostRate, 2.0 * nominal);
    // The key an octave above the state's pitch doubles every partial. Two cents is well below what
    // a listener hears (about five); a wrong key, or a mix-up of the recording's rate and the host's
    // (147 cents), is far outside.
    EXPECT_NEAR (1200.0 * std::log2 (sounded.frequency / (2.0 * own.frequency)), 0.0, 2.0)
        << "recorded " << own.frequency << " Hz, sounded " << sounded.frequency << " Hz";
    // At velocity 1 the partials keep their recorded strength; a tenth is left to the analysis's estimate.
    EXPECT_NEAR (sounded.amplitude, own.amplitude, 0.1 * own.amplitude);
}

INSTANTIATE_TEST_SUITE_P (Formats, RestoredNote, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });
