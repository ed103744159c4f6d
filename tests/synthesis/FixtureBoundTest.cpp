/*
 * Measures how far the realtime synthesizer strays from EagerSynthesizer, the exact reference, on
 * the partials of recorded instruments. Both get the same partials, sample rate and ratio;
 * NoteRecorder collects the realtime output, the eager one writes into a vector of its own, and
 * differenceLevel turns the two into one number in dB. One suite varies transposition and kernels
 * under random block sizes, the other varies the block size at one fixed transposition.
 */
#include "EagerSynthesizer.h"
#include "KernelPath.h"
#include "NoteRecorder.h"

#include "FixtureSounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

const FixtureSounds::Sound& sound (const std::string& name)
{
    // An unknown name throws instead of returning a fallback, so a misspelt instrument fails its
    // test.
    for (const auto& s : FixtureSounds::testSounds())
        if (s.name == name)
            return s;
    throw std::runtime_error ("no test note " + name);
}

// Level (dB) of the difference between two whole notes, relative to the reference note.
double differenceLevel (const std::vector<double>& note, const std::vector<double>& reference)
{
    // Energies are summed, hence 10 log10: -100 dB is a difference energy of 1e-10 of the
    // reference's, or 1e-5 in amplitude. Identical notes give minus infinity and pass; a silent
    // reference gives infinity or NaN, which fails the EXPECT_LT. The note must be at least as
    // long as the reference.
    double difference = 0.0, energy = 0.0;
    for (std::size_t k = 0; k < reference.size(); ++k)
    {
        difference += (note[k] - reference[k]) * (note[k] - reference[k]);
        energy += reference[k] * reference[k];
    }
    return 10.0 * std::log10 (difference / energy);
}

// Each note of a real instrument, with the AVX2 kernels (where the processor has them) and the scalar ones.
class RealInstrument : public ::testing::TestWithParam<std::tuple<std::string, bool>>
{
protected:
    // The skip belongs in SetUp: GoogleTest then leaves out the test body, which would otherwise
    // ask for kernels the processor can't run.
    void SetUp() override { KernelPath::skipWhereMissing (std::get<1> (GetParam())); }
};
} // namespace

// Blocks of uneven sizes, as a host splitting its blocks at MIDI events gives them.
TEST_P (RealInstrument, StaysWithinMinus100dBOfTheExactReferenceAtEveryTransposition)
{
    const auto& partials = sound (std::get<0> (GetParam())).partials;
    ASSERT_GT (partials.size(), 10u);

    NoteRecorder note (KernelPath::kernels (std::get<1> (GetParam())));
    note.synth.setSampleRate (rate);
    note.synth.setPartials (partials);
    std::vector<double> reference;
    EagerSynthesizer eager (reference, rate);
    eager.setPartials (partials);
    const auto length = note.soundLength();
    // The reference already has its full length once the partials are set, and differenceLevel
    // indexes both notes by it.
    ASSERT_EQ (length, reference.size());

    double previousRatio = 1.0;
    for (int semitones = -24; semitones <= 24; semitones += 3)
    {
        const double ratio = std::pow (2.0, semitones / 12.0);
        // Factors given to reset multiply up, so each step passes the quotient to the previous
        // ratio: from -24 to -21 semitones that is 2^(3/12), about 1.19, not 2^(-21/12).
        note.reset (ratio / previousRatio);
        eager.reset (ratio / previousRatio);
        previousRatio = ratio;

        // Seeds run from 76 to 124, so each transposition has its own block sizes and a failure
        // can be repeated.
        std::mt19937 random (static_cast<unsigned> (semitones + 100));
        std::uniform_int_distribution<int> blockSize (1, 1024);
        while (note.buffer.size() < length)
        {
            const int count = blockSize (random);
            note.render (count);
            eager.render (count);
        }
        // The last block can overshoot the sound by up to 1023 samples, which are cut off before
        // comparing.
        note.buffer.resize (length);
        EXPECT_LT (differenceLevel (note.buffer, reference), -100.0) << semitones << " semitones";
    }
}

// Whatever the host's block size, the note is the reference rendered in one go.
class BlockSize : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
};

TEST_P (BlockSize, GivesTheSameNoteWithinMinus100dB)
{
    const auto& partials = sound (std::get<0> (GetParam())).partials;
    const double ratio = std::pow (2.0, 5.0 / 12.0);

    NoteRecorder note;
    note.synth.setSampleRate (rate);
    note.synth.setPartials (partials);
    note.reset (ratio);
    std::vector<double> reference;
    EagerSynthesizer eager (reference, rate);
    eager.setPartials (partials);
    eager.reset (ratio);
    const auto length = note.soundLength();
    eager.render (static_cast<int> (length));

    note.renderTo (length, std::get<1> (GetParam()));
    note.buffer.resize (length);
    EXPECT_LT (differenceLevel (note.buffer, reference), -100.0);
}

// Combines to eight tests with names such as "violin64"; blocks of one sample are the extreme case
// for state carried between calls.
INSTANTIATE_TEST_SUITE_P (Notes, BlockSize,
                          ::testing::Combine (::testing::Values ("violin", "bells"), ::testing::Values (1, 64, 4096, 8192)),
                          [] (const auto& info) { return std::get<0> (info.param) + std::to_string (std::get<1> (info.param)); });

INSTANTIATE_TEST_SUITE_P (Notes, RealInstrument,
                          ::testing::Combine (::testing::Values ("violin", "guitar", "piano", "flute", "bells"), ::testing::Bool()),
                          [] (const auto& info) { return std::get<0> (info.param) + KernelPath::name (std::get<1> (info.param)); });
