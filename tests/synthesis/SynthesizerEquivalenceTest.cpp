#include "EagerSynthesizer.h"
#include "KernelPath.h"
#include "NoteRecorder.h"
#include "TestPartials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace testpartials;

namespace
{
// A note: the factor passed to reset, then how many random blocks to render (0 = to the end and beyond).
struct Note
{
    double factor;
    int blocks;
};

double largestDifference (const std::vector<double>& a, const std::vector<double>& b, std::size_t count)
{
    double worst = 0.0;
    for (std::size_t k = 0; k < count; ++k)
        worst = std::max (worst, std::abs (a[k] - b[k]));
    return worst;
}

// Level (dB) of the difference between two notes' first count samples, relative to the reference note.
double differenceLevel (const std::vector<double>& note, const std::vector<double>& reference, std::size_t count)
{
    double difference = 0.0, energy = 0.0;
    for (std::size_t k = 0; k < count; ++k)
    {
        difference += (note[k] - reference[k]) * (note[k] - reference[k]);
        energy += reference[k] * reference[k];
    }
    return energy > 0.0 ? 10.0 * std::log10 (difference / energy) : (difference > 0.0 ? 0.0 : -400.0);
}

// Enough partials for several groups of records at once; a first note far up puts many segments above Nyquist.
struct ListCase
{
    std::string name;
    unsigned seed;
    int partials;
    double firstFactor;
};

void PrintTo (const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each list is played with the AVX2 kernels (where the processor has them) and the scalar ones.
class LazyAgainstEager : public ::testing::TestWithParam<std::tuple<ListCase, bool>>
{
protected:
    void SetUp() override { KernelPath::skipWhereMissing (std::get<1> (GetParam())); }
};
} // namespace

// The real-time synthesizer computes the phase chain and the cosines its own way; after every block, each
// note so far stays within -100 dB of the exact single-precision reference, through notes that leave the
// last unfinished.
TEST_P (LazyAgainstEager, RendersTheSameNotes)
{
    const auto& c = std::get<0> (GetParam());
    const unsigned seed = c.seed;
    const auto list = randomPartials (seed, c.partials);
    const std::vector<Note> notes { { c.firstFactor, 0 }, { 1.5, 7 }, { 0.5, 0 }, { 2.9, 3 }, { 1.0 / 3.0, 40 }, { 1.25, 0 } };

    NoteRecorder lazy (KernelPath::kernels (std::get<1> (GetParam())));
    std::vector<double> eagerBuffer;
    EagerSynthesizer eager (eagerBuffer, 44100.0);
    lazy.synth.setPartials (list);
    eager.setPartials (list);
    ASSERT_EQ (lazy.soundLength(), eagerBuffer.size());
    const auto size = static_cast<std::int64_t> (eagerBuffer.size());

    std::mt19937 random (seed);
    std::uniform_int_distribution<int> blockSize (1, 700);
    for (const auto& note : notes)
    {
        lazy.reset (note.factor);
        eager.reset (note.factor);
        for (int block = 0; note.blocks == 0 ? lazy.synth.getTotalSamples() <= size : block < note.blocks; ++block)
        {
            const int count = blockSize (random);
            lazy.render (count);
            eager.render (count);
            const auto complete = static_cast<std::size_t> (std::min (lazy.synth.getTotalSamples(), size));
            ASSERT_LT (differenceLevel (lazy.buffer, eagerBuffer, complete), -100.0) << "factor " << note.factor;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (RandomLists, LazyAgainstEager,
                          ::testing::Combine (::testing::Values (ListCase { "Few", 1, 30, 1.0 }, ListCase { "FewOthers", 2, 30, 1.0 },
                                                                 ListCase { "Many", 3, 300, 1.0 }, ListCase { "ManyFarUp", 4, 300, 2.9 }),
                                              ::testing::Bool()),
                          [] (const auto& info) { return std::get<0> (info.param).name + KernelPath::name (std::get<1> (info.param)); });

TEST (RealtimeSynthesizer, NoteAfterManyNotesEqualsAFreshNote)
{
    const auto longList = randomPartials (21, 20);
    const auto list = randomPartials (22, 15);
    NoteRecorder note;
    note.synth.setPartials (longList);
    note.reset (1.7);
    note.render (30000);

    note.synth.setPartials (list);
    std::mt19937 random (5);
    // More notes than the schedule has marks: the marks start over on the way.
    for (int n = 0; n < 300; ++n)
    {
        note.reset (n % 2 == 0 ? 1.3 : 1.0 / 1.3);
        note.render (1 + static_cast<int> (random() % 3000));
    }
    note.reset (0.9);

    NoteRecorder fresh;
    fresh.synth.setPartials (list);
    fresh.reset (note.synth.getRatio());

    note.renderSound (97);
    fresh.renderSound (97);
    EXPECT_EQ (largestDifference (note.buffer, fresh.buffer, note.buffer.size()), 0.0);
}
