/*
 * Compares the block routines of SegmentPasses with plain sample-by-sample loops, demanding
 * bit-for-bit equality both with AVX2 allowed and without. One part runs a bank of ramps and
 * checks the phases and amplitudes it writes as well as the state it ends in; another feeds phases
 * and amplitudes to the cosine pass. Whether AVX2 is allowed is a setting shared beyond a single
 * test, so the fixtures set it first and allow it again afterwards.
 */
#include "synthesis/SegmentPasses.h"
#include "synthesis/VectorCosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Runs every test with the AVX2 code allowed (where the processor has it) and without.
class Path : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { SegmentPasses::allowAvx2 (GetParam()); }
    void TearDown() override { SegmentPasses::allowAvx2 (true); }
};

std::string pathName (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Avx2Allowed" : "Plain";
}

// Draws a phase within one turn and an increment between 0 and Nyquist. About a fifth of the ramps
// start at exactly zero amplitude, and the steps take either sign, so amplitudes may cross zero.
SegmentRamp randomRamp (std::mt19937& random)
{
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    SegmentRamp ramp;
    ramp.phase = static_cast<float> (pi * (2.0 * unit (random) - 1.0));
    ramp.increment = pi * unit (random);
    ramp.halfStep = 1.0e-4 * (unit (random) - 0.5);
    ramp.amplitude = unit (random) < 0.2 ? 0.0 : unit (random);
    ramp.amplitudeStep = 1.0e-3 * (unit (random) - 0.5);
    return ramp;
}

// The ramp's definition: the phase chain in single precision with increments formed in double.
void stepByDefinition (SegmentRamp& ramp)
{
    ramp.phase = static_cast<float> (static_cast<double> (ramp.phase) + ramp.increment);
    // Two separate additions, as in ReferenceOscillator: adding a doubled step once could round
    // differently and break the exact comparisons.
    ramp.increment += ramp.halfStep;
    ramp.increment += ramp.halfStep;
    ramp.amplitude += ramp.amplitudeStep;
}
} // namespace

TEST_P (Path, ABankRunsEveryRampInUseAsItsDefinitionDoes)
{
    std::mt19937 random (3);
    for (const int slotsInUse : { 16, 9, 8, 3 })
    {
        auto bank = std::make_unique<RampBank>();
        std::vector<SegmentRamp> expected (RampBank::slots);
        for (int slot = 0; slot < slotsInUse; ++slot)
        {
            expected[static_cast<std::size_t> (slot)] = randomRamp (random);
            bank->load (slot, expected[static_cast<std::size_t> (slot)]);
        }

        // The runs follow one another on the same bank without reloading, so each starts from the
        // state the last one left, and the clock moves on by 377 in total.
        for (const int count : { 1, 7, 64, 5, 300 })
        {
            // Taken before the run, because the rows are indexed by clock: sample j of this run
            // lies at the old clock plus j.
            const unsigned clock = bank->clock;
            SegmentPasses::runRamps (*bank, slotsInUse, count);
            ASSERT_EQ (bank->clock, clock + static_cast<unsigned> (count));
            for (int slot = 0; slot < slotsInUse; ++slot)
            {
                auto& ramp = expected[static_cast<std::size_t> (slot)];
                for (int j = 0; j < count; ++j)
                {
                    // A row holds the values a sample is played with, so the comparison comes
                    // before the step to the next sample.
                    ASSERT_EQ (bank->phaseRow (slot)[clock + static_cast<unsigned> (j)], static_cast<double> (ramp.phase)) << "slot " << slot;
                    ASSERT_EQ (bank->amplitudeRow (slot)[clock + static_cast<unsigned> (j)], ramp.amplitude) << "slot " << slot;
                    stepByDefinition (ramp);
                }
                const auto ran = bank->ramp (slot);
                EXPECT_EQ (ran.phase, ramp.phase);
                EXPECT_EQ (ran.increment, ramp.increment);
                EXPECT_EQ (ran.amplitude, ramp.amplitude);
            }
        }
    }
}

namespace
{
struct CosineCase
{
    // Samples before this index use the polynomial cosine, those from it up to count the double
    // one.
    int polynomialCount;
    int count;
};

class Cosines : public ::testing::TestWithParam<std::tuple<bool, CosineCase>>
{
protected:
    void SetUp() override { SegmentPasses::allowAvx2 (std::get<0> (GetParam())); }
    void TearDown() override { SegmentPasses::allowAvx2 (true); }
};
} // namespace

// Polynomial samples take the scalar polynomial (bit for bit the four-lane one), the rest the double cosine.
TEST_P (Cosines, AddThePolynomialThenTheDoubleCosineAndNothingForSilence)
{
    const auto c = std::get<1> (GetParam());
    // Seeding with count makes failures repeatable, and gives cases of equal count, such as 0 of 4
    // and 3 of 4, the same data with a different split.
    std::mt19937 random (static_cast<unsigned> (c.count));
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<double> phases, amplitudes, out, expected;
    for (int k = 0; k < c.count; ++k)
    {
        // Rounded to float before being stored as double, so converting back to float below loses
        // nothing.
        phases.push_back (static_cast<double> (static_cast<float> (40.0 * unit (random) - 20.0)));
        // Samples 2, 5, 8 and so on are silent, which puts zeros into both the polynomial and the
        // double-cosine part.
        amplitudes.push_back (k % 3 == 2 ? 0.0 : unit (random));
        out.push_back (unit (random) - 0.5);
    }
    expected = out;
    for (int k = 0; k < c.count; ++k)
    {
        const auto i = static_cast<std::size_t> (k);
        const float x = static_cast<float> (phases[i]);
        if (k < c.polynomialCount)
            expected[i] += amplitudes[i] * static_cast<double> (CephesCosine::cosine (x));
        else if (amplitudes[i] != 0.0)
            expected[i] += amplitudes[i] * static_cast<double> (static_cast<float> (std::cos (static_cast<double> (x))));
    }

    SegmentPasses::addCosines (phases.data(), amplitudes.data(), out.data(), c.polynomialCount, c.count);

    // Exact equality also pins the rounding: a fused multiply-add would round once where the loop
    // above rounds twice, and could fail here.
    for (std::size_t k = 0; k < out.size(); ++k)
        ASSERT_EQ (out[k], expected[k]) << "k = " << k;
}

INSTANTIATE_TEST_SUITE_P (SegmentPasses, Path, ::testing::Bool(), pathName);

// The polynomial counts include 3, 13 and 37, which are not whole groups of four, and the
// remainders run up to four samples. Test names read like "Plain_3of4".
INSTANTIATE_TEST_SUITE_P (SegmentPasses, Cosines,
    ::testing::Combine (::testing::Bool(),
                        ::testing::Values (CosineCase { 0, 0 }, CosineCase { 0, 4 }, CosineCase { 3, 4 }, CosineCase { 4, 5 },
                                           CosineCase { 8, 12 }, CosineCase { 13, 16 }, CosineCase { 24, 27 }, CosineCase { 37, 40 })),
    [] (const auto& info)
    {
        const auto c = std::get<1> (info.param);
        return std::string (std::get<0> (info.param) ? "Avx2Allowed" : "Plain") + "_" + std::to_string (c.polynomialCount)
               + "of" + std::to_string (c.count);
    });

TEST (SegmentPasses, PolynomialSamplesAreWholeGroupsWhileMoreThanFourRemain)
{
    // The same split as the loop in ReferenceOscillator::addSegment: 4 samples give 0, 5 to 8 give
    // 4, and 9 gives 8, so a nonempty segment keeps one to four for the double cosine.
    const std::ptrdiff_t expected[] = { 0, 0, 0, 0, 0, 4, 4, 4, 4, 8, 8 };
    for (std::ptrdiff_t n = 0; n <= 10; ++n)
        EXPECT_EQ (SegmentPasses::polynomialSamples (n), expected[n]) << "n = " << n;
}
