/*
 * Repeats each analysis of a manifest and compares the partials with stored ones, breakpoint by
 * breakpoint. Most values must agree within tight tolerances; frequency and phase may miss them at
 * a few points, within wider limits. comparePartial counts these exceptions in a BranchCutCount
 * shared by all partials of a case, and the test then limits their number and their longest run.
 */
#include "GoldenCase.h"
#include "GoldenPartials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>

// Found by argument-dependent lookup, so it must stay in the namespace of GoldenCase. Failures
// then show the case name instead of raw bytes.
void PrintTo (const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double timeTolerance = 1.0e-9;
constexpr double amplitudeTolerance = 1.0e-9;
constexpr double frequencyTolerance = 1.0e-5;
constexpr double phaseTolerance = 1.0e-5;
// Where a phase sits on the branch cut, rounding may flip it and the final frequency fix moves
// that breakpoint by up to its 0.2 % clamp; such points must stay rare and isolated.
constexpr double branchCutFrequencyFraction = 0.002;
constexpr double branchCutPhaseTolerance = 0.05;
constexpr int maxBranchCutRun = 3;
constexpr double maxBranchCutShare = 0.01;

// The distance on the circle, from 0 to pi: 3.141 and -3.141 differ by 6.282, but are only about
// 0.0012 apart.
double phaseDistance (double a, double b)
{
    const double d = std::remainder (a - b, 2.0 * pi);
    return std::abs (d);
}

struct BranchCutCount
{
    int total = 0;
    int longestRun = 0;
    std::size_t breakpoints = 0;
};

class GoldenAnalysis : public ::testing::TestWithParam<GoldenCase>
{
protected:
    // An ASSERT in here ends only this comparison, and the test goes on with the next partial.
    void comparePartial (const Loris::Partial& actual, const GoldenPartial& expected, std::size_t index, BranchCutCount& branchCuts)
    {
        SCOPED_TRACE ("partial " + std::to_string (index));
        ASSERT_EQ (actual.label(), expected.label);
        // The loop advances the actual iterator without an end check, so the counts must match
        // first.
        ASSERT_EQ (actual.numBreakpoints(), expected.points.size());
        // Starts afresh for each partial: exceptions at the end of one and the start of the next
        // do not form a run.
        int run = 0;
        auto it = actual.begin();
        for (const auto& point : expected.points)
        {
            const auto& [time, bp] = *it++;
            EXPECT_NEAR (time, point.time, timeTolerance);
            EXPECT_NEAR (bp.amplitude(), point.amplitude, amplitudeTolerance);
            EXPECT_NEAR (bp.bandwidth(), point.bandwidth, amplitudeTolerance);
            const double df = std::abs (bp.frequency() - point.frequency);
            const double dp = phaseDistance (bp.phase(), point.phase);
            if (df <= frequencyTolerance && dp <= phaseTolerance)
            {
                run = 0;
                continue;
            }
            // Relative to the expected frequency: at 440 Hz up to 0.88 Hz is accepted.
            EXPECT_LE (df, branchCutFrequencyFraction * point.frequency) << "at t = " << point.time;
            EXPECT_LE (dp, branchCutPhaseTolerance) << "at t = " << point.time;
            ++branchCuts.total;
            branchCuts.longestRun = std::max (branchCuts.longestRun, ++run);
        }
        branchCuts.breakpoints += expected.points.size();
    }
};

TEST_P (GoldenAnalysis, MatchesTheLibrarysPartials)
{
    const auto& golden = GetParam();
    const auto expected = GoldenPartial::read (GoldenCase::folder() + "/expected/" + golden.name + ".txt");
    const auto actual = golden.analyse();
    // Guards the access to expected[index] below.
    ASSERT_EQ (actual.size(), expected.size());

    BranchCutCount branchCuts;
    std::size_t index = 0;
    for (const auto& partial : actual)
    {
        comparePartial (partial, expected[index], index, branchCuts);
        ++index;
    }
    EXPECT_LE (branchCuts.longestRun, maxBranchCutRun);
    // With 5000 breakpoints in a case, up to 50 exceptions pass.
    EXPECT_LE (branchCuts.total, maxBranchCutShare * static_cast<double> (branchCuts.breakpoints));
    RecordProperty ("branchCutBreakpoints", branchCuts.total);
}

INSTANTIATE_TEST_SUITE_P (Manifest, GoldenAnalysis, ::testing::ValuesIn (GoldenCase::readManifest()),
                          [] (const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

// A shortened manifest would merely run fewer cases above without failing, so the number is fixed
// here and must be raised when a case is added.
TEST (GoldenManifest, SharedFolderHoldsEveryCase)
{
    const auto cases = GoldenCase::readManifest();
    ASSERT_EQ (cases.size(), 23u) << "golden analyses missing or incomplete in " << GoldenCase::folder();
    for (const auto& c : cases)
    {
        EXPECT_TRUE (std::ifstream (GoldenCase::folder() + "/signals/" + c.wav).good()) << c.wav;
        EXPECT_TRUE (std::ifstream (GoldenCase::folder() + "/expected/" + c.name + ".txt").good()) << c.name;
    }
}
} // namespace
