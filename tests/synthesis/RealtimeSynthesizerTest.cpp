/*
 * Tests the realtime synthesizer by itself, without voices or MIDI, mostly on short artificial
 * partials whose output can be calculated. A test sets partials and perhaps a rate, may call reset
 * to change the ratio and rewind, then renders through NoteRecorder and examines its buffer.
 * Besides the waveform, the tests watch the counters of started and active records, and the
 * prepare and install pair that replaces the content. Tests that set no rate rely on the
 * synthesizer's 44.1 kHz.
 */
#include "NoteRecorder.h"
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

// Gives the vector's size when there is no such sample.
std::size_t firstNonZero (const std::vector<double>& x)
{
    std::size_t k = 0;
    while (k < x.size() && x[k] == 0.0)
        ++k;
    return k;
}

// Needs at least one non-zero sample, since k - 1 would wrap around at k = 0.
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
    // True sets the rate when the partials are already in place, so sample positions have to
    // follow a later change of rate.
    bool rateAfterInstall;
};

class SinePartial : public ::testing::TestWithParam<SineCase>
{
};
} // namespace

// The ratio must change the pitch and nothing else: the expected start, end and length below
// contain the sample rate but not the ratio.
TEST_P (SinePartial, PlaysAtTheAnalysedFrequencyTimesTheRatioForTheAnalysedDuration)
{
    const auto c = GetParam();
    const double start = 0.1, end = 0.6, amplitude = 0.5;
    const Loris::PartialList list { steadyPartial (440.0, amplitude, start, end, 0.005) };

    NoteRecorder note;
    if (c.rateAfterInstall)
    {
        note.synth.setPartials (list);
        note.synth.setSampleRate (c.sampleRate);
    }
    else
    {
        note.synth.setSampleRate (c.sampleRate);
        note.synth.setPartials (list);
    }
    note.reset (c.ratio);
    note.renderSound();
    const auto& buffer = note.buffer;

    const double sr = c.sampleRate;
    // The sound ends one millisecond after its last breakpoint. At 44.1 kHz that is 0.601 * 44100
    // = 26504.1, cut to 26504, plus one: 26505 samples.
    EXPECT_EQ (note.soundLength(), static_cast<std::size_t> ((end + 0.001) * sr) + 1);
    // The fade-in starts a millisecond before the first breakpoint. The 1.5 samples allow for
    // rounding that time to a sample and for the first faded sample having gain zero.
    EXPECT_NEAR (double (firstNonZero (buffer)), (start - 0.001) * sr, 1.5);
    EXPECT_NEAR (double (lastNonZero (buffer)), (end + 0.001) * sr, 1.5);

    // Both limits keep 50 ms away from the breakpoints at the ends, so the fades don't disturb
    // frequency or level.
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
    int from, to; // sample indices, to exclusive
    double ampFrom, ampTo;
};

struct ShapeCase
{
    std::string name;
    std::vector<std::pair<double, double>> breakpoints; // time, amplitude at 1 kHz
    int phaseSample; // sample of the first analysed breakpoint
    double phaseAtIt; // its phase: 2 pi f (time - fade-in time)
    std::vector<EnvelopeSegment> envelope;
};

class PartialShape : public ::testing::TestWithParam<ShapeCase>
{
};
} // namespace

// At 44.1 kHz: 0.009 s -> 397, 0.01 s -> 441, 0.011 s -> 485, 0.0005 s -> 22, 0.0015 s -> 66, 0.001 s -> 44, 0.002 s -> 88.
TEST_P (PartialShape, FadesInAndOutAroundItsBreakpoints)
{
    const auto& c = GetParam();
    const double f = 1000.0;
    Loris::Partial partial;
    // The analysed phase 1.234 is never used in the expected signal: the oscillator has to start
    // from phase zero at the fade-in, whatever phase the breakpoint brings.
    for (const auto& [time, amp] : c.breakpoints)
        partial.insert (time, Loris::Breakpoint (f, amp, 0.0, 1.234));

    NoteRecorder note;
    note.synth.setPartials ({ partial });
    note.renderSound (64);
    const auto& buffer = note.buffer;

    const double w = 2.0 * pi * f / 44100.0;
    std::vector<double> expected (buffer.size(), 0.0);
    // Amplitude runs linearly within a segment: from 0 at 397 to 1 at 441, sample 419 has 0.5.
    // Samples outside the segments stay zero and are compared too.
    for (const auto& s : c.envelope)
        for (int k = s.from; k < s.to; ++k)
            expected[std::size_t (k)]
                = (s.ampFrom + (s.ampTo - s.ampFrom) * (k - s.from) / (s.to - s.from)) * std::cos (c.phaseAtIt + w * (k - c.phaseSample));

    for (std::size_t k = 0; k < buffer.size(); ++k)
        ASSERT_NEAR (buffer[k], expected[k], 2.0e-5) << "k = " << k;
}

// A breakpoint at 0.0005 s leaves no room for a full millisecond of fade, so the fade starts at 0,
// lasts 22 samples and reaches phase 2 pi * 1000 * 0.0005 = pi. In "coincidentSamples" 0.010005 s
// is sample 441.2 and rounds to 441 as well; the later breakpoint wins there, so the fade-out
// begins at 0.5.
INSTANTIATE_TEST_SUITE_P (
    Shapes, PartialShape,
    ::testing::Values (
        ShapeCase { "oneBreakpoint", { { 0.01, 1.0 } }, 441, 2.0 * pi, { { 397, 441, 0.0, 1.0 }, { 441, 485, 1.0, 0.0 } } },
        ShapeCase { "startsBeforeFade", { { 0.0005, 1.0 } }, 22, pi, { { 0, 22, 0.0, 1.0 }, { 22, 66, 1.0, 0.0 } } },
        ShapeCase { "startsAtFade", { { 0.001, 1.0 } }, 44, 2.0 * pi, { { 0, 44, 0.0, 1.0 }, { 44, 88, 1.0, 0.0 } } },
        ShapeCase {
            "coincidentSamples", { { 0.01, 1.0 }, { 0.010005, 0.5 } }, 441, 2.0 * pi, { { 397, 441, 0.0, 1.0 }, { 441, 485, 0.5, 0.0 } } }),
    [] (const auto& info) { return info.param.name; });

TEST (RealtimeSynthesizer, RenderingPastTheEndFinishesEveryRecordAndLeavesTheRestSilent)
{
    const auto list = randomPartials (11, 25);
    NoteRecorder note;
    note.synth.setPartials (list);

    note.reset (3.0);
    note.renderSound (300);
    // Factors multiply up, so 1/3 after 3 brings the ratio back to 1. The rewind after a complete
    // run must also restart the counters, or the 25 records would be counted twice.
    note.reset (1.0 / 3.0);
    note.render (500);
    // One call covers the rest of the sound and goes at least 1000 samples beyond it, so records
    // end in the middle of a block.
    note.render (static_cast<int> (note.soundLength()) + 1000);
    const auto& buffer = note.buffer;

    EXPECT_EQ (note.synth.getStartedRecords(), 25);
    EXPECT_EQ (note.synth.getActiveRecords(), 0u);
    EXPECT_TRUE (note.synth.isFinished());

    double latestEnd = 0.0;
    for (const auto& p : list)
        latestEnd = std::max (latestEnd, p.endTime());
    // The latest partial end plus the millisecond of fade-out, rounded to the nearest sample; from
    // there on exact zeros are required.
    const auto soundEnd = static_cast<std::size_t> ((latestEnd + 0.001) * 44100.0 + 0.5);
    ASSERT_LE (soundEnd, buffer.size());
    for (std::size_t k = soundEnd; k < buffer.size(); ++k)
        ASSERT_EQ (buffer[k], 0.0) << "k = " << k;
}

TEST (RealtimeSynthesizer, EmptyListRendersSilence)
{
    NoteRecorder note;
    note.synth.setPartials ({});
    // With no partials the end time is 0, which leaves the fade: 0.001 * 44100 = 44.1, cut to 44,
    // plus one.
    EXPECT_EQ (note.soundLength(), 45u);
    note.render (100);
    EXPECT_EQ (note.synth.getTotalSamples(), 100);
    EXPECT_TRUE (note.synth.isFinished());
    EXPECT_EQ (note.buffer, std::vector<double> (100, 0.0));
}

// Unlike an empty list, which is valid and silent, a partial without breakpoints makes setPartials
// throw.
TEST (RealtimeSynthesizer, PartialWithoutBreakpointsIsRejected)
{
    RealtimeSynthesizer synth;
    EXPECT_THROW (synth.setPartials ({ Loris::Partial() }), Loris::InvalidPartial);
}

TEST (RealtimeSynthesizer, LaterPartialsAreNotTouchedBeforeTheirStart)
{
    const Loris::PartialList list { steadyPartial (300.0, 0.5, 0.0, 0.1, 0.01), steadyPartial (500.0, 0.5, 0.5, 0.6, 0.01) };
    NoteRecorder note;
    auto& synth = note.synth;
    synth.setPartials (list);

    const std::int64_t secondStart = 22006; // (0.5 - 0.001) * 44100, rounded
    // Stops at 22000 samples, the last multiple of 100 before the second partial's fade-in at
    // 22006. The block after the loop covers 22000 to 22099 and so has to start it.
    while (synth.getTotalSamples() + 100 < secondStart)
    {
        note.render (100);
        ASSERT_EQ (synth.getStartedRecords(), 1);
    }
    note.render (100);
    EXPECT_EQ (synth.getStartedRecords(), 2);
    // Two have started but one is active, as the first partial ended at about sample 4454.
    EXPECT_EQ (synth.getActiveRecords(), 1u);
}

TEST (RealtimeSynthesizer, PartialsStartingTogetherSumToWhatEachPlaysAlone)
{
    const Loris::PartialList list { steadyPartial (310.0, 0.3, 0.05, 0.2, 0.004), steadyPartial (730.0, 0.7, 0.05, 0.2, 0.004),
                                    steadyPartial (1170.0, 0.11, 0.05, 0.2, 0.004) };
    std::vector<double> sum;
    for (const auto& p : list)
    {
        NoteRecorder alone;
        alone.synth.setPartials ({ p });
        alone.renderSound (128);
        // The partials end at the same time, so the buffers have equal length. The first pass
        // creates the zeros; later passes leave the sum as it is.
        sum.resize (alone.buffer.size(), 0.0);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += alone.buffer[k];
    }

    NoteRecorder together;
    together.synth.setPartials (list);
    together.renderSound (128);
    ASSERT_EQ (together.buffer.size(), sum.size());
    // The tolerance covers single-precision rounding, which differs when the partials are added up
    // inside one block.
    for (std::size_t k = 0; k < sum.size(); ++k)
        ASSERT_NEAR (together.buffer[k], sum[k], 1.0e-6) << "k = " << k;
}

TEST (RealtimeSynthesizer, PreparedContentInstallsInPlaceOfTheOld)
{
    const auto first = randomPartials (3, 12);
    const auto second = randomPartials (4, 7);
    NoteRecorder note;
    note.synth.setPartials (first);
    note.reset (1.5);
    note.render (2000);

    // Preparing leaves the playing content alone; the exchange happens in install.
    auto content = note.synth.prepare (second);
    EXPECT_EQ (content.numRecords(), 7u);
    note.synth.install (content);
    // The recorder's buffer is emptied by hand, because its reset would also rewind the
    // synthesizer and hide whether install does so.
    note.buffer.clear();
    // Install swaps: content now holds the 12 old records, so they are released when the caller
    // drops content, not during install.
    EXPECT_EQ (content.numRecords(), 12u);
    EXPECT_EQ (note.synth.getRatio(), 1.0);
    EXPECT_EQ (note.synth.getTotalSamples(), 0);
    note.renderSound();

    NoteRecorder fresh;
    fresh.synth.setPartials (second);
    fresh.renderSound();
    EXPECT_EQ (note.buffer, fresh.buffer);
}

TEST (RealtimeSynthesizer, SynthesizersSharingTablesPlayAsIfEachHadItsOwn)
{
    const auto list = randomPartials (8, 10);
    RealtimeSynthesizer owner;
    owner.setPartials (list);

    // The owner's tables were made at the default rate, yet must serve a synthesizer running at 48
    // kHz too.
    for (const double rate : { 44100.0, 48000.0 })
    {
        NoteRecorder shared, own;
        shared.synth.setSampleRate (rate);
        own.synth.setSampleRate (rate);
        auto content = shared.synth.prepare (owner.getTables());
        shared.synth.install (content);
        own.synth.setPartials (list);

        // The tables must be the very same ones, not an equal copy.
        EXPECT_EQ (shared.synth.getTables(), owner.getTables());
        shared.reset (1.3);
        own.reset (1.3);
        shared.renderSound();
        own.renderSound();
        EXPECT_EQ (shared.buffer, own.buffer) << "rate " << rate;
    }
}
