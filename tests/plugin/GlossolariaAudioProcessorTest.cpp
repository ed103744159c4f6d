/*
 * Plays the processor as a host would and measures what comes out. The listening tests install
 * partials, announce a rate with prepareToPlay, send note-ons through processBlock and measure
 * pitch, level or length in the collected left channel; the others look at the stored partials or
 * at a single block. Expected pitches follow one rule: a sound is transposed by the note's
 * frequency divided by the sample pitch, which starts at 440 Hz, so note 69 plays a sound
 * unchanged.
 */
#include "plugin/GlossolariaAudioProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include "tests/synthesis/ToneAmplitude.h"

#include "tests/synthesis/TestPartials.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using testpartials::steadyPartial;
using testpartials::zeroCrossingFrequency;

namespace
{
constexpr int blockSize = 512;

/** Plays the notes from the first sample for the given number of samples; returns the left channel. */
std::vector<double> playNotes (GlossolariaAudioProcessor& processor, const std::vector<int>& notes, int length)
{
    std::vector<double> left;
    juce::AudioBuffer<float> block (2, blockSize);
    // The length is rounded up to whole blocks: 24000 samples take 47 blocks and return 24064
    // values.
    for (int start = 0; start < length; start += blockSize)
    {
        juce::MidiBuffer midi;
        for (int note : notes)
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        // The block is reused and processed in place, so the previous output would otherwise go
        // back in as input.
        block.clear();
        processor.processBlock (block, midi);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }
    return left;
}

// Walks back from the end over exact zeros and returns the index of the last other sample. If
// there is none, k reaches 0 and k - 1 wraps to the largest size_t, which fails the upper bound in
// the length test.
std::size_t lastNonZero (const std::vector<double>& x)
{
    std::size_t k = x.size();
    while (k > 0 && x[k - 1] == 0.0)
        --k;
    return k - 1;
}

bool onGrid (double time, double rate)
{
    return std::abs (time * rate - std::round (time * rate)) < 1.0e-6;
}

// Breakpoints every 12.3457 ms: off the sample grid of every usual rate.
Loris::PartialList unevenPartials()
{
    Loris::PartialList list;
    for (double frequency : { 300.0, 700.0 })
    {
        Loris::Partial partial;
        for (int k = 0; k < 40; ++k)
            partial.insert (0.01 + 0.0123457 * k, Loris::Breakpoint (frequency, 0.2, 0.0, 0.0));
        list.push_back (partial);
    }
    return list;
}

struct RateCase
{
    std::string name;
    double rate;
    // True installs the sound before prepareToPlay has named the host's rate, so the processor
    // must carry it over to the new rate.
    bool installBeforePrepare;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostRate : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (HostRate, NotePlaysAtItsPitchForTheLengthOfTheSound)
{
    const auto& c = GetParam();
    const double end = 1.0;
    GlossolariaAudioProcessor processor;
    if (c.installBeforePrepare)
        processor.installPartials ({ steadyPartial (440.0, 0.5, 0.0, end, 0.01) });
    processor.prepareToPlay (c.rate, blockSize);
    if (! c.installBeforePrepare)
        processor.installPartials ({ steadyPartial (440.0, 0.5, 0.0, end, 0.01) });

    // 1.2 s outlasts the 1 s sound, so its end lies inside the recording.
    const auto out = playNotes (processor, { 69 }, static_cast<int> (1.2 * c.rate));

    const auto at = [&] (double seconds) { return static_cast<std::size_t> (seconds * c.rate); };
    EXPECT_NEAR (zeroCrossingFrequency (out, at (0.1), at (0.9), c.rate), 440.0, 0.5);
    // The sound rings for 0.001 s past its nominal end. At 48000 Hz soundEnd is 48048, so the last
    // non-zero sample must have an index from 48045 to 48048.
    const double soundEnd = (end + 0.001) * c.rate;
    EXPECT_GE (static_cast<double> (lastNonZero (out)), soundEnd - 3.0);
    EXPECT_LE (static_cast<double> (lastNonZero (out)), soundEnd);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Processor, HostRate,
                          ::testing::Values (RateCase { "Rate44100", 44100.0, false }, RateCase { "Rate48000", 48000.0, false },
                                             RateCase { "Rate96000", 96000.0, false },
                                             RateCase { "Rate48000InstalledAt44100", 48000.0, true },
                                             RateCase { "Rate96000InstalledAt44100", 96000.0, true }),
                          [] (const auto& test) { return test.param.name; });

TEST (Processor, NewHostRateMovesTheMasterListOntoItsSampleGrid)
{
    GlossolariaAudioProcessor processor;
    processor.installPartials (unevenPartials());

    // Counts the breakpoints off the 48000 Hz grid before the change. If there were none, the
    // check after prepareToPlay would pass even when nothing had moved.
    int offGrid48k = 0;
    for (const auto& partial : processor.copyPartials())
        for (const auto& [time, breakpoint] : partial)
        {
            ASSERT_TRUE (onGrid (time, 44100.0)) << time;
            offGrid48k += onGrid (time, 48000.0) ? 0 : 1;
        }
    EXPECT_GT (offGrid48k, 0);

    processor.prepareToPlay (48000.0, blockSize);

    // With an empty list the loops below would pass without checking a single breakpoint.
    ASSERT_EQ (processor.copyPartials().size(), 2u);
    for (const auto& partial : processor.copyPartials())
        for (const auto& [time, breakpoint] : partial)
            ASSERT_TRUE (onGrid (time, 48000.0)) << time;
}

TEST (Processor, HasPartialsFollowsTheLastInstall)
{
    GlossolariaAudioProcessor processor;
    EXPECT_FALSE (processor.hasPartials());
    processor.installPartials (unevenPartials());
    EXPECT_TRUE (processor.hasPartials());
    processor.installPartials ({});
    EXPECT_FALSE (processor.hasPartials());
}

TEST (Processor, InputAudioNeverReachesTheOutput)
{
    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    // The fixed seed makes each run use the same noise. No sound is installed, so the note has
    // nothing to play and a non-zero output sample can only stem from the input.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < blockSize; ++k)
            block.setSample (channel, k, noise (random));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 3);
    processor.processBlock (block, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < blockSize; ++k)
            ASSERT_EQ (block.getSample (channel, k), 0.0f) << "channel " << channel << " sample " << k;
}

TEST (Processor, InstallsWhileAudioRunsLeaveTheLastSoundInEveryVoice)
{
    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    std::atomic<bool> stop { false };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            // Notes cycle through 48 to 87 and the offset moves by one sample per block, so the
            // installs meet notes starting at varying positions.
            for (int n = 0; ! stop; ++n)
            {
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 40, (juce::uint8) 100), n % blockSize);
                // JUCE's processor player also holds this lock around processBlock. It is released
                // after each block, which lets a thread waiting for it in between.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (block, midi);
            }
        });
    // The last frequency is neither the highest nor a repeat, so a voice left with an earlier
    // sound would play a different pitch below.
    for (double frequency : { 300.0, 500.0, 700.0, 900.0, 660.0 })
        processor.installPartials ({ steadyPartial (frequency, 0.5, 0.0, 0.5, 0.01) });
    stop = true;
    // The audio thread must have ended before this thread calls processBlock itself, since it does
    // so without the lock.
    audio.join();

    // Every voice must now play the last sound, transposed by its note.
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer allNotesOff, none;
    // Notes from the audio thread are still held, as it sent no note-offs. This block and the
    // three empty ones give them 2048 samples to end before the measured notes start.
    allNotesOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processor.processBlock (block, allNotesOff);
    for (int n = 0; n < 3; ++n)
        processor.processBlock (block, none);

    std::vector<int> notes;
    // One note per voice, all sounding together, so that no voice goes unchecked.
    for (int note = 57; note < 57 + GlossolariaAudioProcessor::numVoices; ++note)
        notes.push_back (note);
    const auto out = playNotes (processor, notes, 24000);
    for (int note : notes)
    {
        // Note 69 plays the sound at its own 660 Hz, note 57 an octave lower at 330 Hz. The
        // window, 0.05 to 0.45 s, lies inside the 0.5 s sound.
        const double frequency = 660.0 * std::pow (2.0, (note - 69) / 12.0);
        EXPECT_NEAR (voicetest::toneAmplitude (out, 2400, 21600, frequency, 48000.0), 0.5, 0.01) << "note " << note;
    }
}

// The sample pitch is only the transposition reference: a host change must be heard at the next
// note, not only after the next analysis, or a reopened project would sound different.
TEST (Processor, NextNoteFollowsAHostChangeOfTheSamplePitch)
{
    const double rate = 48000.0;
    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    processor.installPartials ({ steadyPartial (440.0, 0.5, 0.0, 0.5, 0.01) });

    auto* samplePitch = processor.getParameters()[0];
    // The host position of 220 Hz on the logarithmic scale from 50 to 10000 Hz, about 0.28.
    // Halving the reference from 440 Hz doubles the transposition, so note 69 now plays the 440 Hz
    // sound at 880 Hz.
    samplePitch->setValueNotifyingHost ((float) std::log (220.0 / 50.0) / (float) std::log (10000.0 / 50.0));

    const auto out = playNotes (processor, { 69 }, 12000);
    EXPECT_NEAR (zeroCrossingFrequency (out, 2400, 9600, rate), 880.0, 2.0);
}

// The standalone application hands MIDI from its input devices to JUCE's processor player, which
// queues each message by its arrival time and plays it in the next audio callback.
namespace
{
// Tells the player a rate, a block size and the channels, and never calls back by itself: the test
// invokes the audio callback directly, so no hardware or timing is involved.
class StubDevice : public juce::AudioIODevice
{
public:
    StubDevice (double sampleRate, int blockLength) : juce::AudioIODevice ("Stub", "Stub"), rate (sampleRate), block (blockLength) { }
    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override { }
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override { }
    void stop() override { }
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // A bit mask: 3 sets bits 0 and 1, the two output channels. The 0 below means no inputs.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    const double rate;
    const int block;
};
} // namespace

TEST (Processor, PlaysMidiFromAnInputDeviceThroughTheStandalonePlayer)
{
    const double rate = 48000.0;
    GlossolariaAudioProcessor processor;
    processor.installPartials ({ steadyPartial (440.0, 0.5, 0.0, 1.0, 0.01) });
    juce::AudioProcessorPlayer player;
    player.setProcessor (&processor);
    StubDevice device (rate, blockSize);
    // Passes the device's rate and block size on to the processor and resets the player's MIDI
    // queue, so it must come before the first message.
    player.audioDeviceAboutToStart (&device);

    auto noteOn = juce::MidiMessage::noteOn (1, 57, (juce::uint8) 127);
    // The queue places a message by its time stamp, in seconds on JUCE's millisecond counter, as a
    // real MIDI input would set it.
    noteOn.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    player.handleIncomingMidiMessage (nullptr, noteOn);

    std::vector<double> left;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int n = 0; n < 24; ++n)
    {
        player.audioDeviceIOCallbackWithContext (nullptr, 0, block.getArrayOfWritePointers(), 2, blockSize, {});
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }
    player.audioDeviceStopped();
    // Detaches the processor while both objects still exist, so the player keeps no pointer to it.
    player.setProcessor (nullptr);

    // Note 57 is 220 Hz, half the sample pitch, so the 440 Hz sound comes out an octave lower at
    // full level.
    EXPECT_NEAR (zeroCrossingFrequency (left, 2400, 9600, rate), 220.0, 1.0);
    EXPECT_NEAR (voicetest::toneAmplitude (left, 2400, 9600, 220.0, rate), 0.5, 0.01);
}
