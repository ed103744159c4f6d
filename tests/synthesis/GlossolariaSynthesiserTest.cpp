/*
 * Checks how the synthesiser hands notes to voices: which voice a note takes when none is free, at
 * which sample a note begins, and which voices get rendered. The first two suites send timed MIDI
 * events through VoiceHarness and compare the held notes or the output with a prediction. The last
 * test drives GlossolariaSynthesiser directly with voices that count their render calls.
 */
#include "VoiceHarness.h"

#include "synthesis/LorisSound.h"
#include "tests/synthesis/TestPartials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

using testpartials::steadyPartial;

namespace
{
constexpr double rate = 44100.0;

Loris::PartialList sine()
{
    return { steadyPartial (440.0, 0.5, 0.0, 0.5, 0.01) };
}

VoiceHarness::Event on (int position, int note)
{
    return { position, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) };
}

struct StealCase
{
    std::string name;
    // The first entry is the oldest note, the one the extra note has to push out.
    std::vector<int> notes; // the first 16 notes, in the order they start
    int extraNote;
    bool inOneBlock;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StealCase; without it a failing case is printed as raw bytes.
void PrintTo (const StealCase& c, std::ostream* os)
{
    *os << c.name;
}

class Stealing : public ::testing::TestWithParam<StealCase>
{
};
} // namespace

TEST_P (Stealing, SeventeenthNoteTakesTheVoiceThatHasSoundedLongest)
{
    const auto& c = GetParam();
    VoiceHarness harness (16, rate);
    harness.install (440.0, sine());

    std::vector<VoiceHarness::Event> events;
    // With a spacing of 64 the notes start in separate blocks, the extra one at sample 1024. With
    // a spacing of 1 they fall on samples 0 to 16 of one block, so age has to follow the order of
    // the events, not the block they came in.
    const int spacing = c.inOneBlock ? 1 : 64;
    for (std::size_t index = 0; index < c.notes.size(); ++index)
        events.push_back (on ((int) index * spacing, c.notes[index]));
    events.push_back (on ((int) c.notes.size() * spacing, c.extraNote));
    harness.play (events, 64 * 20);

    // Everything but the first note survives: "LowestIsOldest" expects 61 to 75 and 80. The list
    // is sorted because soundingNotes is compared in ascending order, whatever voice holds which
    // note.
    std::vector<int> expected (c.notes.begin() + 1, c.notes.end());
    expected.push_back (c.extraNote);
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (harness.soundingNotes(), expected);
}

// The orders tell age from pitch: the oldest note is in turn the lowest, the highest and one in
// the middle. A rule that spares the outer notes, as JUCE's stock Synthesiser does, would keep 60
// in the first case and 75 in the second.
INSTANTIATE_TEST_SUITE_P (
    Synthesiser, Stealing,
    ::testing::Values (StealCase { "LowestIsOldest", { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75 }, 80, false },
                       StealCase { "HighestIsOldest", { 75, 74, 73, 72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60 }, 50, false },
                       StealCase { "MiddleIsOldest", { 67, 60, 75, 61, 74, 62, 73, 63, 72, 64, 71, 65, 70, 66, 69, 68 }, 90, false },
                       StealCase { "AllInOneBlock", { 60, 75, 61, 74, 62, 73, 63, 72, 64, 71, 65, 70, 66, 69, 67, 68 }, 40, true }),
    [] (const auto& test) { return test.param.name; });

namespace
{
struct SplitCase
{
    std::string name;
    std::vector<std::pair<int, int>> notes; // (position inside the first block, note)
};

void PrintTo (const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockSplitting : public ::testing::TestWithParam<SplitCase>
{
};
} // namespace

TEST_P (BlockSplitting, NotesStartAtTheExactSampleOfTheirEvent)
{
    const int length = 1024;
    std::vector<double> expected (length, 0.0);
    std::vector<VoiceHarness::Event> events;
    // The expected output is built by superposition: each note is played from sample 0 in a
    // harness of its own, then added in, delayed by its position. A note at 7 thus contributes its
    // sample 0 to output sample 7.
    for (const auto& [position, note] : GetParam().notes)
    {
        VoiceHarness alone (1, rate);
        alone.install (440.0, sine());
        const auto reference = alone.play ({ on (0, note) }, length);
        for (int k = position; k < length; ++k)
            expected[(std::size_t) k] += reference[(std::size_t) (k - position)];
        events.push_back (on (position, note));
    }

    // Four voices for at most three notes, so none is stolen, and blocks of 256, so the events at
    // samples 1 to 40 all fall inside the first block.
    VoiceHarness harness (4, rate, 256);
    harness.install (440.0, sine());
    const auto out = harness.play (events, length);

    // Blocks cut a note's segments at other places than alone, which moves single-precision roundings
    // (below -110 dB); a note a sample off would differ by some 0.03.
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_NEAR (out[k], expected[k], 4.0e-6) << "sample " << k;
    // Each case lists its earliest note first. That note must be audible on its very first sample,
    // which rules out agreement between two silent outputs there.
    EXPECT_NE (out[(std::size_t) GetParam().notes.front().first], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Synthesiser, BlockSplitting,
                          ::testing::Values (SplitCase { "OneNoteAt7", { { 7, 69 } } },
                                             SplitCase { "NotesAt1And7", { { 1, 69 }, { 7, 76 } } },
                                             SplitCase { "NotesAt3And4And40", { { 3, 81 }, { 4, 64 }, { 40, 69 } } }),
                          [] (const auto& test) { return test.param.name; });

namespace
{
// A voice that counts the blocks it is asked to render and ends its note after one.
struct CountingVoice : juce::SynthesiserVoice
{
    // Accepts whatever sound is added, so the synthesiser is free to give the note to any of the
    // four voices.
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override { }
    void stopNote (float, bool) override { clearCurrentNote(); }
    void pitchWheelMoved (int) override { }
    void controllerMoved (int, int) override { }
    // Dropping the note here leaves the voice idle from the next block on, so a further call for
    // it would show up in the count.
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override
    {
        ++rendered;
        clearCurrentNote();
    }
    using juce::SynthesiserVoice::renderNextBlock;

    int rendered = 0;
};
} // namespace

// Three blocks are rendered: one before the note, one with it and one after the voice gave it up.
// Just the middle one may reach a voice, and just one voice, hence a total of 1; rendering idle
// voices too would make it 12.
TEST (Synthesiser, RendersOnlyTheVoicesHoldingANote)
{
    GlossolariaSynthesiser synth;
    synth.setCurrentPlaybackSampleRate (rate);
    // JUCE starts a voice per matching sound, so without one the note-on would do nothing. The
    // synthesiser takes over the sound and the voices; the pointers kept below merely observe
    // them.
    synth.addSound (new LorisSound());
    std::vector<CountingVoice*> voices;
    for (int index = 0; index < 4; ++index)
        voices.push_back (static_cast<CountingVoice*> (synth.addVoice (new CountingVoice())));

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    synth.renderNextBlock (buffer, midi, 0, 64);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    synth.renderNextBlock (buffer, midi, 0, 64);
    // Left in the buffer, the note-on would start a second note in the third block and raise the
    // total to 2.
    midi.clear();
    synth.renderNextBlock (buffer, midi, 0, 64);

    int total = 0;
    for (const auto* voice : voices)
        total += voice->rendered;
    EXPECT_EQ (total, 1);
}
