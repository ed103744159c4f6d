/*
 * Plays random MIDI through the processor while its parameters change, and checks that neither
 * setting a parameter nor rendering a block touches the heap. A HeapCounter object marks the
 * counted scope, and the totals are read through static functions after it has closed. The
 * Counting cases first show that the counter notices new, a vector, malloc and a JUCE heap block,
 * without which a total of zero would prove nothing. MidiScript supplies both the notes and the
 * random generator for the automation, so one seed drives the whole sequence on the playing
 * thread.
 */
#include "HeapCounter.h"

#include "plugin/GlossolariaAudioProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

// Twelve harmonics of 220 Hz with vibrato, breakpoints every 5 ms, staggered starts, 1.5 s long.
Loris::PartialList harmonicSound()
{
    Loris::PartialList list;
    for (int harmonic = 1; harmonic <= 12; ++harmonic)
    {
        Loris::Partial partial;
        for (double time = 0.002 * harmonic; time < 1.5; time += 0.005)
        {
            // The factor swings five times a second between 0.99 and 1.01, so the first harmonic
            // moves between 217.8 and 222.2 Hz.
            const double vibrato = 1.0 + 0.01 * std::sin (2.0 * 3.14159265358979 * 5.0 * time);
            // Amplitude falls with the harmonic number, from 0.1 for the first to about 0.008 for
            // the twelfth.
            partial.insert (time, Loris::Breakpoint (220.0 * harmonic * vibrato, 0.1 / harmonic, 0.0, 0.0));
        }
        list.push_back (partial);
    }
    return list;
}

/** Random note traffic for the processor: bursts of more notes than there are voices, single
    note-ons and note-offs at random positions, random velocities and block sizes. */
class MidiScript
{
public:
    // A fixed seed repeats the same draws on each run with the same standard library, so a failure
    // can be reproduced.
    explicit MidiScript (unsigned seed) : random (seed) { held.reserve (256); }

    // Fills midi with the next block's events and returns the block's length in samples. The
    // length is drawn first because the event positions must lie inside it. Adding, removing or
    // reordering a draw changes everything that follows in the sequence.
    int nextBlock (juce::MidiBuffer& midi)
    {
        midi.clear();
        const int size = std::uniform_int_distribution<int> (1, maxBlock) (random);
        if (chance (0.02))
            for (int n = 0; n < 20; ++n)
                noteOn (midi, size);
        if (chance (0.3))
            noteOn (midi, size);
        // The chance is drawn before the check for held notes, so a number is used up even when
        // nothing is held.
        if (chance (0.35) && ! held.empty())
            noteOff (midi, size);
        return size;
    }

    std::size_t mostHeld() const noexcept { return peak; }

    std::mt19937& generator() noexcept { return random; }

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    // The distribution includes both ends, hence size - 1; a block of one sample gives position 0.
    // The size must be at least 1.
    int position (int size) { return std::uniform_int_distribution<int> (0, size - 1) (random); }

    void noteOn (juce::MidiBuffer& midi, int size)
    {
        const int note = std::uniform_int_distribution<int> (36, 96) (random);
        const float velocity = std::uniform_real_distribution<float> (0.05f, 1.0f) (random);
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), position (size));
        // The same note can be drawn again while it is held. It then has two entries, and each
        // note-off removes one of them.
        held.push_back (note);
        peak = std::max (peak, held.size());
    }

    // Needs at least one held note: with none, held.size() - 1 would wrap round to the largest
    // size_t and the index would be out of range.
    void noteOff (juce::MidiBuffer& midi, int size)
    {
        const auto index = std::uniform_int_distribution<std::size_t> (0, held.size() - 1) (random);
        // The note may have been started in this same block, and as both positions are random its
        // note-off can come before its note-on.
        midi.addEvent (juce::MidiMessage::noteOff (1, held[index]), position (size));
        held.erase (held.begin() + static_cast<std::ptrdiff_t> (index));
    }

    std::mt19937 random;
    std::vector<int> held;
    std::size_t peak = 0;
};
} // namespace

namespace
{
// Keeps the compiler from removing an allocation whose memory is never used.
void* volatile sink = nullptr;

// One way to allocate, with the number of bytes the counter must report for it. The lambdas below
// capture nothing, so they convert to the plain function pointer.
struct AllocationCase
{
    std::string name;
    void (*allocateAndFree)();
    std::size_t bytes;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo (const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Counting : public ::testing::TestWithParam<AllocationCase>
{
};
} // namespace

TEST_P (Counting, SeesOneAllocationOfItsSizeAndOneFree)
{
    HeapCounter::reset();
    {
        // The inner scope closes the counter before the expectations read the totals.
        HeapCounter counter;
        GetParam().allocateAndFree();
    }
    EXPECT_EQ (HeapCounter::allocations(), 1);
    EXPECT_EQ (HeapCounter::frees(), 1);
    EXPECT_EQ (HeapCounter::bytes(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P (HeapCounter, Counting,
                          ::testing::Values (AllocationCase { "New",
                                                              []
                                                              {
                                                                  auto object = std::make_unique<int> (1);
                                                                  sink = object.get();
                                                              },
                                                              sizeof (int) },
                                             AllocationCase { "Vector",
                                                              []
                                                              {
                                                                  std::vector<double> vector (10);
                                                                  sink = vector.data();
                                                              },
                                                              10 * sizeof (double) },
                                             AllocationCase { "Malloc",
                                                              []
                                                              {
                                                                  void* block = std::malloc (64);
                                                                  sink = block;
                                                                  std::free (block);
                                                              },
                                                              64 },
                                             AllocationCase { "JuceHeapBlock",
                                                              []
                                                              {
                                                                  juce::HeapBlock<float> block (32);
                                                                  sink = block.get();
                                                              },
                                                              32 * sizeof (float) }),
                          [] (const auto& test) { return test.param.name; });

TEST (AudioThread, NeverAllocatesWhilePlayingRandomMidiWithAutomation)
{
    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (rate, maxBlock);
    processor.installPartials (harmonicSound());

    auto& parameters = processor.getParameters();
    MidiScript script (12345);
    juce::AudioBuffer<float> storage (2, maxBlock);
    juce::MidiBuffer midi;
    // A block holds at most 22 events (a burst of 20, one more note-on and one note-off), so this
    // room is ample and the buffer need not grow.
    midi.ensureSize (8192);
    double loudest = 0.0;

    // Changes the first two parameters in turn from another thread while blocks are rendered: 100
    // for index 0, 110 for index 1, and so on up to 390. The pauses spread the 30 changes over at
    // least 90 ms.
    std::thread requester (
        [&processor]
        {
            for (int n = 0; n < 30; ++n)
            {
                processor.getParameterSet().set (static_cast<size_t> (n % 2), 100.0 + 10.0 * n, nullptr);
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
        });

    // Blocks 0 to 7 may allocate: the reset at block 8 discards their counts, and the remaining
    // 5992 blocks must add nothing.
    const int warmUp = 8;
    for (int block = 0; block < 6000; ++block)
    {
        const int size = script.nextBlock (midi);
        // Refers to the first size samples of storage without copying them, so each block can have
        // its own length on the same memory.
        juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), 2, size);
        auto* parameter = parameters[std::uniform_int_distribution<int> (0, parameters.size() - 1) (script.generator())];
        const float value = std::uniform_real_distribution<float> (0.0f, 1.0f) (script.generator());
        if (block == warmUp)
            HeapCounter::reset();
        {
            // Only the parameter change and the rendering lie in this scope; drawing the notes and
            // measuring the level stay outside it.
            HeapCounter counter;
            parameter->setValue (value);
            processor.processBlock (view, midi);
        }
        loudest = std::max (loudest, (double) view.getMagnitude (0, size));
    }
    requester.join();

    EXPECT_EQ (HeapCounter::allocations(), 0);
    EXPECT_EQ (HeapCounter::frees(), 0);
    // This and the next check keep the test from passing on an idle run: more than 16 notes must
    // have been held at some moment, and the output must have been audible.
    EXPECT_GT (script.mostHeld(), 16u);
    EXPECT_GT (loudest, 0.1);
}
