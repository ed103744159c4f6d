/*
 * Runs the analyzer on synthetic cosines, whose exact frequency, amplitude and phase are known at
 * any time, and checks the partials it leaves behind. Several tests reuse one analyzer, because
 * each analysis must replace the earlier partials, even when it fails or is stopped. The last test
 * runs separate analyzers at once to show that they do not disturb each other.
 */
#include "loris/Analyzer.h"
#include "loris/Exception.h"
#include "loris/PhaseMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

// The cosine starts at phase 0, so its phase at time t is 2 pi * frequency * t. A fractional
// sample count is cut off: 0.5 s gives 22050 samples.
std::vector<double> tone (double frequency, double amplitude, double seconds)
{
    std::vector<double> x (static_cast<std::size_t> (seconds * rate));
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = amplitude * std::cos (Loris::twoPi * frequency * static_cast<double> (n) / rate);
    return x;
}

// The list must not be empty. On a tie the earlier partial wins, and the reference lasts only
// until the next analysis changes the list.
const Loris::Partial& longest (const Loris::PartialList& partials)
{
    const Loris::Partial* best = &partials.front();
    for (const auto& p : partials)
        if (p.numBreakpoints() > best->numBreakpoints())
            best = &p;
    return *best;
}

TEST (Analyzer, SteadyToneBecomesOnePartialAtItsFrequencyAndAmplitude)
{
    // Below 1 kHz no noise is ever associated, so the bandwidth stays 0.
    Loris::Analyzer analyzer (100.0, 200.0);
    analyzer.analyze (tone (700.0, 0.25, 0.5), rate);
    const auto& p = longest (analyzer.partials());
    EXPECT_GT (p.duration(), 0.45);
    for (const auto& [t, bp] : p)
    {
        // The first and last 50 ms are left out, where the window reaches past the ends of the
        // tone.
        if (t < 0.05 || t > 0.45)
            continue;
        EXPECT_NEAR (bp.frequency(), 700.0, 0.01);
        EXPECT_NEAR (bp.amplitude(), 0.25, 0.25 * 0.01);
        // Together with the line above, this pins the error to one side: the result may be up to 1
        // % low but not high.
        EXPECT_LT (bp.amplitude(), 0.25);
        EXPECT_EQ (bp.bandwidth(), 0.0);
        // Phases are equal modulo a full turn, so the remainder brings the difference into -pi to
        // pi before comparing.
        EXPECT_NEAR (std::remainder (bp.phase() - Loris::twoPi * 700.0 * t, Loris::twoPi), 0.0, 1e-3);
    }
}

TEST (Analyzer, EmptyInputGivesNoPartials)
{
    Loris::Analyzer analyzer (100.0, 200.0);
    // A first analysis that does find partials makes the later empty result meaningful.
    analyzer.analyze (tone (1000.0, 0.25, 0.1), rate);
    ASSERT_FALSE (analyzer.partials().empty());
    analyzer.analyze ({}, rate);
    EXPECT_TRUE (analyzer.partials().empty());
}

TEST (Analyzer, FailedAnalysisLeavesNoPartialsAndSaysSo)
{
    // A rate of 0, or one too low to hold a hop of one sample, cannot be analysed.
    Loris::Analyzer analyzer (100.0, 200.0);
    // With a window width of 200, a rate of 150 gives 0.75 samples per hop.
    for (double badRate : { 0.0, 150.0 })
    {
        analyzer.analyze (tone (700.0, 0.25, 0.1), rate);
        ASSERT_FALSE (analyzer.partials().empty());
        try
        {
            analyzer.analyze (tone (700.0, 0.25, 0.1), badRate);
            FAIL() << "no error";
        }
        catch (const Loris::InvalidArgument& e)
        {
            const std::string what = e.what();
            // Only the end of the message is compared, so the source location before it may
            // change.
            const std::string tail = " ) analysis failed.";
            ASSERT_GT (what.size(), tail.size());
            EXPECT_EQ (what.substr (what.size() - tail.size()), tail) << what;
        }
        EXPECT_TRUE (analyzer.partials().empty());
    }
}

// A long analysis can be ended between frames: an instrument being closed must not wait for it.
TEST (Analyzer, AStopRequestEndsTheAnalysisAtTheNextFrame)
{
    const auto signal = tone (700.0, 0.25, 2.0);
    Loris::Analyzer analyzer (100.0, 200.0);
    int asked = 0;
    // This callback counts the questions and never asks to stop, since the count is not negative.
    EXPECT_TRUE (analyzer.analyze (signal, rate, [&asked] { return ++asked < 0; }));
    const int frames = asked;
    EXPECT_FALSE (analyzer.partials().empty());

    asked = 0;
    // The third question requests the stop. At most one further question is tolerated, against
    // more than 100 in the full run.
    EXPECT_FALSE (analyzer.analyze (signal, rate, [&asked] { return ++asked >= 3; }));
    EXPECT_TRUE (analyzer.partials().empty());
    EXPECT_LE (asked, 4);
    EXPECT_GT (frames, 100);
}

TEST (Analyzer, AnalyzersOnSeveralThreadsAgree)
{
    const auto signal = tone (440.0, 0.5, 0.3);
    Loris::Analyzer reference (40.0, 80.0);
    reference.analyze (signal, rate);

    // Sized before the threads start, so each can write its own element without a lock.
    std::vector<std::size_t> counts (4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < counts.size(); ++i)
        threads.emplace_back (
            [&signal, &counts, i]
            {
                // Each thread switches resolution, so different settings can overlap in time. The
                // count for 40 is written last and is the one compared with the reference.
                for (double resolution : { 60.0, 40.0 })
                {
                    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
                    analyzer.analyze (signal, rate);
                    counts[i] = analyzer.partials().size();
                }
            });
    for (auto& t : threads)
        t.join();
    for (auto count : counts)
        EXPECT_EQ (count, reference.partials().size());
}
} // namespace
