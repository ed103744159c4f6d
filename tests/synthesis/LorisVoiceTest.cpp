/*
 * Plays synthetic sine partials through voices inside VoiceHarness and checks the sound that comes
 * out: pitch, velocity, mixing into the buffer, release, silence and replacing or sharing a sound.
 * A harness is given a sound and its sample pitch by install, then play feeds it timed events and
 * returns the rendered samples; later calls continue where the last one stopped. Expected values
 * come from the sine's known amplitude and frequency, or from a second harness playing the same
 * note undisturbed.
 */
#include "ToneAmplitude.h"
#include "VoiceHarness.h"

#include "tests/synthesis/TestPartials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using testpartials::rms;
using testpartials::steadyPartial;
using testpartials::zeroCrossingFrequency;

namespace
{
constexpr double rate = 44100.0;
constexpr double amplitude = 0.5;

Loris::PartialList sine (double frequency, double seconds = 0.6)
{
    return { steadyPartial (frequency, amplitude, 0.0, seconds, 0.01) };
}

// Velocity 127 is 1.0 as JUCE's float velocity, so the output keeps the amplitude of the partials.
VoiceHarness::Event on (int position, int note)
{
    return { position, juce::MidiMessage::noteOn (1, note, (juce::uint8) 127) };
}

VoiceHarness::Event off (int position, int note)
{
    return { position, juce::MidiMessage::noteOff (1, note) };
}

// Fractions of a sample are cut off; half a second is 22050 samples.
int samples (double seconds)
{
    return static_cast<int> (seconds * rate);
}

std::size_t at (double seconds)
{
    return static_cast<std::size_t> (seconds * rate);
}

// ---------------------------------------------------------------------------------------------

struct TranspositionCase
{
    std::string name;
    std::vector<int> notes; // played one after another on the same voice; the last is measured
    // In Hz: the note frequency at which the sound plays untransposed.
    double samplePitch;
    double expectedHz;
};

void PrintTo (const TranspositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Transposition : public ::testing::TestWithParam<TranspositionCase>
{
};
} // namespace

// The voice's ratio is note frequency over sample pitch. Note 81 is 880 Hz, so at a sample pitch
// of 220 the ratio is 4 and the 440 Hz sine comes out at 1760 Hz.
TEST_P (Transposition, PlaysTheSoundAtTheNoteFrequencyOverTheSamplePitch)
{
    const auto& c = GetParam();
    VoiceHarness harness (1, rate);
    harness.install (c.samplePitch, sine (440.0));

    std::vector<double> out;
    // Each pass overwrites the output, so the last note is what gets measured. The two-note cases
    // catch a ratio carried over: 81 then 57 at 440 has to give 220 Hz, while keeping the first
    // note's factor of 2 would give 440.
    for (int note : c.notes)
        out = harness.play ({ on (0, note) }, samples (0.5));

    // The window stays 50 ms clear of both ends of the half second, away from the onset.
    EXPECT_NEAR (zeroCrossingFrequency (out, at (0.05), at (0.45), rate), c.expectedHz, 0.5);
}

INSTANTIATE_TEST_SUITE_P (Voice, Transposition,
                          ::testing::Values (TranspositionCase { "Note69At440", { 69 }, 440.0, 440.0 },
                                             TranspositionCase { "Note81At440", { 81 }, 440.0, 880.0 },
                                             TranspositionCase { "Note69At220", { 69 }, 220.0, 880.0 },
                                             TranspositionCase { "Note81At220", { 81 }, 220.0, 1760.0 },
                                             TranspositionCase { "Note57After81At440", { 81, 57 }, 440.0, 220.0 },
                                             TranspositionCase { "Note81After57At220", { 57, 81 }, 220.0, 1760.0 }),
                          [] (const auto& test) { return test.param.name; });

namespace
{
class Velocity : public ::testing::TestWithParam<float>
{
};
} // namespace

TEST_P (Velocity, ScalesTheOutput)
{
    const float velocity = GetParam();
    VoiceHarness full (1, rate), scaled (1, rate);
    full.install (440.0, sine (440.0));
    scaled.install (440.0, sine (440.0));
    // The notes are started directly because MIDI velocities come in steps of 1/127, and 0.5 lies
    // between 63/127 and 64/127. The following play calls therefore need no events.
    full.synth.noteOn (1, 69, 1.0f);
    scaled.synth.noteOn (1, 69, velocity);

    const auto reference = full.play ({}, samples (0.5));
    const auto out = scaled.play ({}, samples (0.5));

    // A sine's RMS is its amplitude over the square root of 2: velocity 0.5 gives 0.25 / 1.414,
    // about 0.177. This pins the absolute level, which the comparison with the full-velocity note
    // below can't do.
    EXPECT_NEAR (rms (out, at (0.05), at (0.45)), velocity * amplitude / std::sqrt (2.0), 1.0e-3 * amplitude);
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR (out[k], velocity * reference[k], 1.0e-7) << "sample " << k;
}

INSTANTIATE_TEST_SUITE_P (Voice, Velocity, ::testing::Values (1.0f, 0.5f, 0.25f));

TEST (Voice, AddsTheSameSignalToEveryChannelOnTopOfWhatIsThere)
{
    // The mono harness renders in one block of 512, like the direct call below, so both notes are
    // cut into the same segments and can agree to 1e-7.
    VoiceHarness stereo (1, rate), mono (1, rate, 512);
    stereo.install (440.0, sine (440.0));
    mono.install (440.0, sine (440.0));
    const auto reference = mono.play ({ on (0, 69) }, 512);

    juce::AudioBuffer<float> block (2, 512);
    for (int k = 0; k < 512; ++k)
    {
        // The channels start with different content, so a voice that overwrites the buffer, or
        // copies one channel to the other, is noticed.
        block.setSample (0, k, 0.25f * std::sin (0.01f * k));
        block.setSample (1, k, -0.5f + 0.001f * k);
    }
    // A copy of the samples, needed because rendering adds to block in place.
    const juce::AudioBuffer<float> before (block);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
    stereo.synth.renderNextBlock (block, midi, 0, 512);

    for (int k = 0; k < 512; ++k)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_NEAR (block.getSample (channel, k) - before.getSample (channel, k), reference[(std::size_t) k], 1.0e-7)
                << "channel " << channel << " sample " << k;
    // Guards against passing on silence; the sine's RMS is about 0.35.
    EXPECT_GT (rms (reference, 0, reference.size()), 0.3);
}

namespace
{
// Note on at 0, note off at 100; with blocks of 64 the release ends inside the block starting at 576.
struct ReleaseCase
{
    std::string name;
    // The first one starts the release. Later ones must change nothing, so they don't enter into
    // expectedEnd.
    std::vector<int> noteOffs;
    int hardStopAt; // block start at which the voice is stopped without tail-off; -1 for none
    int expectedEnd; // first sample the voice no longer writes
};

void PrintTo (const ReleaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class Release : public ::testing::TestWithParam<ReleaseCase>
{
};

constexpr int releaseStart = 100;
constexpr int releaseLength = 527; // gains 0.99^0 ... 0.99^526; 0.99^527 is the last above 0.005
} // namespace

// The sustained harness plays the same note without a note-off, which gives the signal under the
// fade. Each released sample must be that signal times the gain, up to expectedEnd, and exactly
// zero from there on. For an ordinary release the end is 100 + 527 = 627.
TEST_P (Release, FadesByOnePercentPerSampleAndFreesTheVoiceWhereItEnds)
{
    const auto& c = GetParam();
    const int length = 1024;
    VoiceHarness sustained (1, rate), released (1, rate);
    sustained.install (440.0, sine (440.0));
    released.install (440.0, sine (440.0));
    const auto reference = sustained.play ({ on (0, 69) }, length);

    std::vector<VoiceHarness::Event> events { on (0, 69) };
    for (int position : c.noteOffs)
        events.push_back (off (position, 69));
    // Without a hard stop the first play covers the whole length. With one at 192 it ends there,
    // the voice is stopped between two blocks, and the rest is rendered and appended.
    const int split = c.hardStopAt < 0 ? length : c.hardStopAt;
    auto out = released.play (events, split);
    if (c.hardStopAt >= 0)
    {
        released.voice (0).stopNote (0.0f, false);
        const auto rest = released.play ({}, length - split);
        out.insert (out.end(), rest.begin(), rest.end());
    }

    double gain = 1.0;
    for (int k = 0; k < length; ++k)
    {
        const auto index = static_cast<std::size_t> (k);
        if (k >= c.expectedEnd)
            ASSERT_EQ (out[index], 0.0f) << "sample " << k;
        else
            ASSERT_NEAR (out[index], reference[index] * gain, 1.0e-7) << "sample " << k;
        // The gain changes after the comparison, so sample 100 still has gain 1, sample 101 has
        // 0.99 and sample 200 has 0.99^100, about 0.37.
        if (k >= releaseStart)
            gain *= 0.99;
    }
    // The undisturbed note is not zero at this sample, so the zero found there comes from the end
    // of the release and not from a zero crossing.
    EXPECT_NE (reference[(std::size_t) c.expectedEnd], 0.0);
    EXPECT_FALSE (released.synth.getVoice (0)->isVoiceActive());
}

// The hard stop at 192 falls inside the running release, at a gain of about 0.4, and must cut it
// off without finishing the fade.
INSTANTIATE_TEST_SUITE_P (
    Voice, Release,
    ::testing::Values (ReleaseCase { "NoteOff", { releaseStart }, -1, releaseStart + releaseLength },
                       ReleaseCase { "SecondNoteOffDoesNotRestart", { releaseStart, 300 }, -1, releaseStart + releaseLength },
                       ReleaseCase { "ThirdNoteOffDoesNotRestart", { releaseStart, 150, 400 }, -1, releaseStart + releaseLength },
                       ReleaseCase { "StopWithoutTailOffEndsAtOnce", { releaseStart }, 192, 192 }),
    [] (const auto& test) { return test.param.name; });

TEST (Voice, HeldNoteIsSilentAfterTheSoundButKeepsItsVoice)
{
    VoiceHarness harness (1, rate);
    harness.install (440.0, sine (440.0, 0.1));
    const auto out = harness.play ({ on (0, 69) }, samples (0.2));

    EXPECT_GT (rms (out, at (0.02), at (0.09)), 0.3);
    // The partial ends at 0.1 s and fades out for another millisecond; 0.101 s is sample 4454.1,
    // so silence is required from 4455.
    for (std::size_t k = at (0.1 + 0.001) + 1; k < out.size(); ++k)
        ASSERT_EQ (out[k], 0.0f) << "sample " << k;
    // The end of the sound doesn't free the voice: without a note-off the note still counts as
    // held.
    EXPECT_TRUE (harness.synth.getVoice (0)->isVoiceActive());
}

namespace
{
struct SilenceCase
{
    std::string name;
    // Installed in this order before the notes start; an empty vector means that install is never
    // called.
    std::vector<Loris::PartialList> installs;
};

void PrintTo (const SilenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Silence : public ::testing::TestWithParam<SilenceCase>
{
};
} // namespace

TEST_P (Silence, NotesWithoutPartialsPlayNothing)
{
    VoiceHarness harness (2, rate);
    for (const auto& list : GetParam().installs)
        harness.install (440.0, list);

    const auto out = harness.play ({ on (0, 69), on (10, 81) }, 4096);

    // A note without partials still takes a voice, here one each for the two notes, even though
    // nothing is heard.
    EXPECT_EQ (harness.soundingNotes(), (std::vector<int> { 69, 81 }));
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ (out[k], 0.0f) << "sample " << k;
}

INSTANTIATE_TEST_SUITE_P (Voice, Silence,
                          ::testing::Values (SilenceCase { "BeforeAnyInstall", {} },
                                             SilenceCase { "AfterAnEmptyInstall", { Loris::PartialList {} } },
                                             SilenceCase { "AfterASoundWasReplacedByNothing", { sine (440.0), Loris::PartialList {} } }),
                          [] (const auto& test) { return test.param.name; });

TEST (Voice, ReinstallReplacesEveryPartial)
{
    VoiceHarness harness (1, rate);
    Loris::PartialList first { steadyPartial (440.0, 0.3, 0.0, 0.6, 0.01), steadyPartial (550.0, 0.2, 0.0, 0.6, 0.01) };
    Loris::PartialList second { steadyPartial (660.0, 0.25, 0.0, 0.6, 0.01) };
    harness.install (440.0, first);
    harness.play ({ on (0, 69) }, samples (0.1));
    // The first note is still held when the new sound goes in, so the replacement meets a voice in
    // use.
    harness.install (440.0, second);

    // The release takes about 527 samples, so the voice is free again well before the note-on at
    // 2048.
    const auto out = harness.play ({ off (0, 69), on (2048, 69) }, samples (0.6));
    // These 0.4 s lie inside the second note and hold whole numbers of cycles of the three tones:
    // 176 at 440 Hz, 220 at 550 Hz and 264 at 660 Hz. Over such a window the tones are orthogonal,
    // so a remnant of the old sound can be told from the new one.
    const auto from = at (0.1), to = at (0.5);

    EXPECT_EQ (harness.voice (0).getNumPartials(), 1u);
    EXPECT_NEAR (voicetest::toneAmplitude (out, from, to, 660.0, rate), 0.25, 0.005);
    EXPECT_LT (voicetest::toneAmplitude (out, from, to, 440.0, rate), 1.0e-4);
    EXPECT_LT (voicetest::toneAmplitude (out, from, to, 550.0, rate), 1.0e-4);
}

TEST (Voice, SharingVoiceHoldsAndPlaysTheOtherVoicesSound)
{
    VoiceHarness owner (1, rate), sharer (1, rate);
    const Loris::PartialList sound { steadyPartial (440.0, 0.3, 0.0, 0.3, 0.01), steadyPartial (550.0, 0.2, 0.05, 0.3, 0.01) };
    owner.install (440.0, sound);
    sharer.install (440.0, sound);
    // Equal partials installed separately don't count as shared; what matters is holding the same
    // data, not the same values.
    EXPECT_FALSE (sharer.voice (0).sharesSoundWith (owner.voice (0)));

    // Sharing takes two steps: the content is prepared from the other voice first, and commit then
    // puts it in place together with the sample pitch.
    auto content = sharer.voice (0).prepareSharing (owner.voice (0));
    sharer.voice (0).commit (content, 440.0);

    EXPECT_TRUE (sharer.voice (0).sharesSoundWith (owner.voice (0)));
    EXPECT_EQ (sharer.voice (0).getNumPartials(), 2u);
    const auto expected = owner.play ({ on (0, 76) }, samples (0.4));
    // Compared without tolerance: both voices run the same calculation on the same data with the
    // same blocks.
    EXPECT_EQ (sharer.play ({ on (0, 76) }, samples (0.4)), expected);
}
