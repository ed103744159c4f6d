#include "EagerSynthesizer.h"
#include "TestPartials.h"

#include "synthesis/RealtimeSynthesizer.h"
#include "synthesis/SegmentPasses.h"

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

// Enough partials for several groups of records at once; a first note far up puts many segments above Nyquist.
struct ListCase
{
    std::string name;
    unsigned seed;
    int partials;
    double firstFactor;
};

void PrintTo (const ListCase& c, std::ostream* os) { *os << c.name; }

// Each list is played with the AVX2 code allowed (where the processor has it) and without.
class LazyAgainstEager : public ::testing::TestWithParam<std::tuple<ListCase, bool>>
{
protected:
    void SetUp() override { SegmentPasses::allowAvx2 (std::get<1> (GetParam())); }
    void TearDown() override { SegmentPasses::allowAvx2 (true); }
};
} // namespace

// Transposition products may round differently from the eager running products, so only the first
// note must match bit for bit; later notes may differ by float rounding of the phase chain.
TEST_P (LazyAgainstEager, RendersTheSameNotes)
{
    const auto& c = std::get<0> (GetParam());
    const unsigned seed = c.seed;
    const auto list = randomPartials (seed, c.partials);
    const std::vector<Note> notes { { c.firstFactor, 0 }, { 1.5, 7 }, { 0.5, 0 }, { 2.9, 3 }, { 1.0 / 3.0, 40 }, { 1.25, 0 } };

    std::vector<double> lazyBuffer, eagerBuffer;
    RealtimeSynthesizer lazy (lazyBuffer);
    EagerSynthesizer eager (eagerBuffer, 44100.0);
    lazy.setPartials (list);
    eager.setPartials (list);
    ASSERT_EQ (lazyBuffer.size(), eagerBuffer.size());
    const auto size = static_cast<std::int64_t> (lazyBuffer.size());

    std::mt19937 random (seed);
    std::uniform_int_distribution<int> blockSize (1, 700);
    bool firstNote = true;
    for (const auto& note : notes)
    {
        lazy.reset (note.factor);
        eager.reset (note.factor);
        for (int block = 0; note.blocks == 0 ? lazy.getTotalSamples() <= size : block < note.blocks; ++block)
        {
            const int count = blockSize (random);
            lazy.render (count);
            eager.render (count);
            const auto complete = static_cast<std::size_t> (std::min (lazy.getTotalSamples(), size));
            const double worst = largestDifference (lazyBuffer, eagerBuffer, complete);
            if (firstNote)
                ASSERT_EQ (worst, 0.0);
            else
                ASSERT_LT (worst, 1.0e-6) << "factor " << note.factor;
        }
        firstNote = false;
    }
}

INSTANTIATE_TEST_SUITE_P (RandomLists, LazyAgainstEager,
    ::testing::Combine (::testing::Values (ListCase { "Few", 1, 30, 1.0 }, ListCase { "FewOthers", 2, 30, 1.0 },
                                           ListCase { "Many", 3, 300, 1.0 }, ListCase { "ManyFarUp", 4, 300, 2.9 }),
                        ::testing::Bool()),
    [] (const auto& info) { return std::get<0> (info.param).name + (std::get<1> (info.param) ? "Avx2Allowed" : "Plain"); });

TEST (RealtimeSynthesizer, NoteAfterManyNotesEqualsAFreshNote)
{
    const auto longList = randomPartials (21, 20);
    const auto list = randomPartials (22, 15);
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (longList);
    synth.reset (1.7);
    synth.render (30000);

    synth.setPartials (list);
    std::mt19937 random (5);
    for (const double factor : { 2.0, 0.6, 1.3, 0.25, 3.0 })
    {
        synth.reset (factor);
        synth.render (static_cast<int> (random() % 20000));
    }
    synth.reset (0.9);

    std::vector<double> freshBuffer;
    RealtimeSynthesizer fresh (freshBuffer);
    fresh.setPartials (list);
    fresh.reset (synth.getRatio());

    ASSERT_EQ (buffer.size(), freshBuffer.size());
    while (synth.getTotalSamples() <= static_cast<std::int64_t> (buffer.size()))
    {
        synth.render (1000);
        fresh.render (1000);
        const auto complete = std::min<std::size_t> (static_cast<std::size_t> (synth.getTotalSamples()), buffer.size());
        ASSERT_EQ (largestDifference (buffer, freshBuffer, complete), 0.0);
    }
    EXPECT_EQ (buffer, freshBuffer);
}
