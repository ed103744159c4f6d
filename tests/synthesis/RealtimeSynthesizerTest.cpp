#include "TestPartials.h"

#include "synthesis/RealtimeSynthesizer.h"

#include "loris/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace testpartials;

namespace
{
constexpr double pi = 3.14159265358979323846;

void renderToEnd (RealtimeSynthesizer& synth, const std::vector<double>& buffer, int block = 256)
{
    while (synth.getTotalSamples() < static_cast<std::int64_t> (buffer.size()))
        synth.render (block);
}

std::size_t firstNonZero (const std::vector<double>& x)
{
    std::size_t k = 0;
    while (k < x.size() && x[k] == 0.0)
        ++k;
    return k;
}

std::size_t lastNonZero (const std::vector<double>& x)
{
    std::size_t k = x.size();
    while (k > 0 && x[k - 1] == 0.0)
        --k;
    return k - 1;
}

struct SineCase
{
    double sampleRate;
    double ratio;
    bool rateAfterInstall;
};

class SinePartial : public ::testing::TestWithParam<SineCase> {};
} // namespace

TEST_P (SinePartial, PlaysAtTheAnalysedFrequencyTimesTheRatioForTheAnalysedDuration)
{
    const auto c = GetParam();
    const double start = 0.1, end = 0.6, amplitude = 0.5;
    const Loris::PartialList list { steadyPartial (440.0, amplitude, start, end, 0.005) };

    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    if (c.rateAfterInstall)
    {
        synth.setPartials (list);
        synth.setSampleRate (c.sampleRate);
    }
    else
    {
        synth.setSampleRate (c.sampleRate);
        synth.setPartials (list);
    }
    synth.reset (c.ratio);
    renderToEnd (synth, buffer);

    const double sr = c.sampleRate;
    EXPECT_EQ (buffer.size(), static_cast<std::size_t> ((end + 0.001) * sr) + 1);
    EXPECT_NEAR (double (firstNonZero (buffer)), (start - 0.001) * sr, 1.5);
    EXPECT_NEAR (double (lastNonZero (buffer)), (end + 0.001) * sr, 1.5);

    const auto from = std::size_t (0.15 * sr), to = std::size_t (0.55 * sr);
    EXPECT_NEAR (zeroCrossingFrequency (buffer, from, to, sr), 440.0 * c.ratio, 440.0 * c.ratio * 1.0e-5);
    EXPECT_NEAR (rms (buffer, from, to), amplitude / std::sqrt (2.0), 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Rates, SinePartial,
                          ::testing::Values (SineCase { 44100.0, 1.0, false }, SineCase { 48000.0, 1.0, false },
                                             SineCase { 96000.0, 1.0, false }, SineCase { 48000.0, 1.0, true },
                                             SineCase { 96000.0, 1.0, true }, SineCase { 44100.0, 2.0, false },
                                             SineCase { 96000.0, 0.5, true }));

namespace
{
struct EnvelopeSegment
{
    int from, to;       // sample indices, to exclusive
    double ampFrom, ampTo;
};

struct ShapeCase
{
    std::string name;
    std::vector<std::pair<double, double>> breakpoints; // time, amplitude at 1 kHz
    int phaseSample;                                    // sample of the first analysed breakpoint
    double phaseAtIt;                                   // its phase: 2 pi f (time - fade-in time)
    std::vector<EnvelopeSegment> envelope;
};

class PartialShape : public ::testing::TestWithParam<ShapeCase> {};
} // namespace

// At 44.1 kHz: 0.009 s -> 397, 0.01 s -> 441, 0.011 s -> 485, 0.0005 s -> 22, 0.0015 s -> 66, 0.001 s -> 44, 0.002 s -> 88.
TEST_P (PartialShape, FadesInAndOutAroundItsBreakpoints)
{
    const auto& c = GetParam();
    const double f = 1000.0;
    Loris::Partial partial;
    for (const auto& [time, amp] : c.breakpoints)
        partial.insert (time, Loris::Breakpoint (f, amp, 0.0, 1.234));

    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials ({ partial });
    renderToEnd (synth, buffer, 64);

    const double w = 2.0 * pi * f / 44100.0;
    std::vector<double> expected (buffer.size(), 0.0);
    for (const auto& s : c.envelope)
        for (int k = s.from; k < s.to; ++k)
            expected[std::size_t (k)] = (s.ampFrom + (s.ampTo - s.ampFrom) * (k - s.from) / (s.to - s.from))
                                        * std::cos (c.phaseAtIt + w * (k - c.phaseSample));

    for (std::size_t k = 0; k < buffer.size(); ++k)
        ASSERT_NEAR (buffer[k], expected[k], 2.0e-5) << "k = " << k;
}

INSTANTIATE_TEST_SUITE_P (
    Shapes, PartialShape,
    ::testing::Values (
        ShapeCase { "oneBreakpoint", { { 0.01, 1.0 } }, 441, 2.0 * pi, { { 397, 441, 0.0, 1.0 }, { 441, 485, 1.0, 0.0 } } },
        ShapeCase { "startsBeforeFade", { { 0.0005, 1.0 } }, 22, pi, { { 0, 22, 0.0, 1.0 }, { 22, 66, 1.0, 0.0 } } },
        ShapeCase { "startsAtFade", { { 0.001, 1.0 } }, 44, 2.0 * pi, { { 0, 44, 0.0, 1.0 }, { 44, 88, 1.0, 0.0 } } },
        ShapeCase { "coincidentSamples", { { 0.01, 1.0 }, { 0.010005, 0.5 } }, 441, 2.0 * pi,
                    { { 397, 441, 0.0, 1.0 }, { 441, 485, 0.5, 0.0 } } }),
    [] (const auto& info) { return info.param.name; });

TEST (RealtimeSynthesizer, RenderingPastTheEndFinishesEveryRecordAndLeavesTheRestSilent)
{
    const auto list = randomPartials (11, 25);
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);

    synth.reset (3.0);
    renderToEnd (synth, buffer, 300);
    synth.reset (1.0 / 3.0);
    synth.render (500);
    synth.render (static_cast<int> (buffer.size()) + 1000);

    EXPECT_EQ (synth.getStartedRecords(), 25);
    EXPECT_EQ (synth.getActiveRecords(), 0u);

    double latestEnd = 0.0;
    for (const auto& p : list)
        latestEnd = std::max (latestEnd, p.endTime());
    const auto soundEnd = static_cast<std::size_t> ((latestEnd + 0.001) * 44100.0 + 0.5);
    ASSERT_LE (soundEnd, buffer.size());
    for (std::size_t k = soundEnd; k < buffer.size(); ++k)
        ASSERT_EQ (buffer[k], 0.0) << "k = " << k;
}

TEST (RealtimeSynthesizer, EmptyListGivesAShortSilentBuffer)
{
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials ({});
    EXPECT_EQ (buffer.size(), 45u);
    synth.render (100);
    EXPECT_EQ (synth.getTotalSamples(), 100);
    EXPECT_EQ (buffer, std::vector<double> (45, 0.0));
}

TEST (RealtimeSynthesizer, PartialWithoutBreakpointsIsRejected)
{
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    EXPECT_THROW (synth.setPartials ({ Loris::Partial() }), Loris::InvalidPartial);
}

TEST (RealtimeSynthesizer, LaterPartialsAreNotTouchedBeforeTheirStart)
{
    const Loris::PartialList list { steadyPartial (300.0, 0.5, 0.0, 0.1, 0.01), steadyPartial (500.0, 0.5, 0.5, 0.6, 0.01) };
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);

    const std::int64_t secondStart = 22006; // (0.5 - 0.001) * 44100, rounded
    while (synth.getTotalSamples() + 100 < secondStart)
    {
        synth.render (100);
        ASSERT_EQ (synth.getStartedRecords(), 1);
    }
    synth.render (100);
    EXPECT_EQ (synth.getStartedRecords(), 2);
    EXPECT_EQ (synth.getActiveRecords(), 1u);
}

TEST (RealtimeSynthesizer, PartialsWithEqualStartTimesAreSummedInListOrder)
{
    const Loris::PartialList list { steadyPartial (310.0, 0.3, 0.05, 0.2, 0.004), steadyPartial (730.0, 0.7, 0.05, 0.2, 0.004),
                                    steadyPartial (1170.0, 0.11, 0.05, 0.2, 0.004) };
    std::vector<std::vector<double>> alone;
    for (const auto& p : list)
    {
        std::vector<double> b;
        RealtimeSynthesizer synth (b);
        synth.setPartials ({ p });
        renderToEnd (synth, b, 128);
        alone.push_back (b);
    }

    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (list);
    renderToEnd (synth, buffer, 128);

    bool orderMatters = false;
    for (std::size_t k = 0; k < buffer.size(); ++k)
    {
        ASSERT_EQ (buffer[k], (alone[0][k] + alone[1][k]) + alone[2][k]) << "k = " << k;
        orderMatters = orderMatters || buffer[k] != (alone[0][k] + alone[2][k]) + alone[1][k];
    }
    EXPECT_TRUE (orderMatters);
}

TEST (RealtimeSynthesizer, PreparedContentInstallsInPlaceOfTheOld)
{
    const auto first = randomPartials (3, 12);
    const auto second = randomPartials (4, 7);
    std::vector<double> buffer;
    RealtimeSynthesizer synth (buffer);
    synth.setPartials (first);
    synth.reset (1.5);
    synth.render (2000);

    auto content = synth.prepare (second);
    EXPECT_EQ (content.numRecords(), 7u);
    synth.install (content);
    EXPECT_EQ (content.numRecords(), 12u);
    EXPECT_EQ (synth.getRatio(), 1.0);
    EXPECT_EQ (synth.getTotalSamples(), 0);
    renderToEnd (synth, buffer);

    std::vector<double> freshBuffer;
    RealtimeSynthesizer fresh (freshBuffer);
    fresh.setPartials (second);
    renderToEnd (fresh, freshBuffer);
    EXPECT_EQ (buffer, freshBuffer);
}

TEST (RealtimeSynthesizer, SynthesizersSharingTablesPlayAsIfEachHadItsOwn)
{
    const auto list = randomPartials (8, 10);
    std::vector<double> ownerBuffer;
    RealtimeSynthesizer owner (ownerBuffer);
    owner.setPartials (list);

    for (const double rate : { 44100.0, 48000.0 })
    {
        std::vector<double> sharedBuffer, ownBuffer;
        RealtimeSynthesizer shared (sharedBuffer), own (ownBuffer);
        shared.setSampleRate (rate);
        own.setSampleRate (rate);
        auto content = shared.prepare (owner.getTables());
        shared.install (content);
        own.setPartials (list);

        EXPECT_EQ (shared.getTables(), owner.getTables());
        shared.reset (1.3);
        own.reset (1.3);
        renderToEnd (shared, sharedBuffer);
        renderToEnd (own, ownBuffer);
        EXPECT_EQ (sharedBuffer, ownBuffer) << "rate " << rate;
    }
}
