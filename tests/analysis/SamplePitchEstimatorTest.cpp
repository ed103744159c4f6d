#include "analysis/SamplePitchEstimator.h"
#include "AllocationLimit.h"
#include "SampleFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Far above what the test files need, far below what a lying header asks for.
constexpr std::size_t allocationLimit = 256u << 20;

double equalTempered (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// One second of a 440 Hz sine, mono, 16 bits, in the format the name's extension gives.
juce::File toneIn (const juce::File& folder, const char* name)
{
    return samplefiles::write (folder.getChildFile (name), { samplefiles::sine (440.0, 44100.0, 44100) }, 44100.0, 16);
}

// Cents between two frequencies.
double cents (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}
} // namespace

class SamplePitchEstimatorTest : public ::testing::Test
{
protected:
    SamplePitchEstimatorTest()
    {
        formats.registerBasicFormats();
        folder.createDirectory();
    }

    ~SamplePitchEstimatorTest() override { folder.deleteRecursively(); }

    juce::AudioFormatManager formats;
    const juce::File folder
        = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-pitch-test-" + juce::Uuid().toString());
};

struct NoteCase
{
    const char* name;
    double pitch; // Hz; 0 for a note below the lowest sample pitch, 50 Hz
};

class SamplePitchEstimatorNote : public SamplePitchEstimatorTest,
                                 public ::testing::WithParamInterface<NoteCase>
{
};

// Single notes rendered from a General MIDI soundfont, with digital silence before and after.
TEST_P (SamplePitchEstimatorNote, FindsTheNoteOfARealOneShotSampleWithinTwoCents)
{
    const juce::File file (juce::String (GLOSSOLARIA_NOTES_DIR) + "/" + GetParam().name + ".wav");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const double pitch = SamplePitchEstimator::estimate (formats, file);
    if (GetParam().pitch == 0.0)
        EXPECT_EQ (pitch, 0.0);
    else
        EXPECT_LT (std::abs (cents (pitch, GetParam().pitch)), 2.0) << pitch << " Hz";
}

// The soundfont is tuned to equal temperament at 440 Hz, except for its piano's top octave, which
// is stretched: the spectrum of the whole held C7 (a Hann-windowed FFT of the 1.5 s from key down
// to key up, peak placed by a parabola through the log magnitudes) peaks at 2109.5 Hz, 13.6 cents
// above 2093.0 Hz. The bass E1 at 41.2 Hz lies below every pitch a sample can have.
INSTANTIATE_TEST_SUITE_P (Notes, SamplePitchEstimatorNote,
                          ::testing::Values (NoteCase { "flute-A4", equalTempered (69) }, NoteCase { "marimba-C5", equalTempered (72) },
                                             NoteCase { "trumpet-C4", equalTempered (60) }, NoteCase { "oboe-D5", equalTempered (74) },
                                             NoteCase { "piano-C4", equalTempered (60) }, NoteCase { "piano-C7", 2109.5 },
                                             NoteCase { "piccolo-C7", equalTempered (96) }, NoteCase { "bass-E1", 0.0 }),
                          [] (const auto& testCase)
                          {
                              std::string name = testCase.param.name;
                              name.erase (std::remove (name.begin(), name.end(), '-'), name.end());
                              return name;
                          });

TEST_F (SamplePitchEstimatorTest, AllSilenceHasNoPitch)
{
    const auto file = samplefiles::write (folder.getChildFile ("silence.wav"), { std::vector<float> (44100, 0.0f) }, 44100.0, 16);
    juce::String problem;
    EXPECT_EQ (SamplePitchEstimator::estimate (formats, file, &problem), 0.0);
    EXPECT_EQ (problem, juce::String()) << "the file was read; it has no pitch";
}

TEST_F (SamplePitchEstimatorTest, HeaderClaimingMoreFramesThanTheWavHoldsReadsWhatItHolds)
{
    const auto file = samplefiles::claimFrames (toneIn (folder, "claims.wav"), juce::int64 { 1 } << 30);
    const AllocationLimit limit (allocationLimit);
    EXPECT_LT (std::abs (cents (SamplePitchEstimator::estimate (formats, file), 440.0)), 50.0);
}

TEST_F (SamplePitchEstimatorTest, RunningOutOfMemoryHasNoPitch)
{
    const auto file = samplefiles::write (folder.getChildFile ("long.wav"), { samplefiles::sine (440.0, 44100.0, 441000) }, 44100.0, 16);
    const AllocationLimit limit (1u << 20); // less than the ten seconds need
    juce::String problem;
    EXPECT_EQ (SamplePitchEstimator::estimate (formats, file, &problem), 0.0);
    EXPECT_EQ (problem, "does not fit in memory");
}

struct UnreadableCase
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> file;
    const char* problem;
};

class SamplePitchEstimatorUnreadable : public SamplePitchEstimatorTest,
                                       public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P (SamplePitchEstimatorUnreadable, HasNoPitchAndSaysWhy)
{
    const auto file = GetParam().file (folder);
    const AllocationLimit limit (allocationLimit);
    juce::String problem;
    EXPECT_EQ (SamplePitchEstimator::estimate (formats, file, &problem), 0.0);
    EXPECT_EQ (problem, juce::String::fromUTF8 (GetParam().problem));
}

INSTANTIATE_TEST_SUITE_P (
    Files, SamplePitchEstimatorUnreadable,
    ::testing::Values (
        UnreadableCase { "missing", [] (auto& d) { return d.getChildFile ("missing.wav"); }, "does not exist" },
        UnreadableCase { "fifo", [] (auto& d) { return samplefiles::fifo (d.getChildFile ("pipe.wav")); }, "is not a regular file" },
        UnreadableCase { "sixtyFiveChannels",
                         [] (auto& d) { return samplefiles::patch (toneIn (d, "c.wav"), "fmt ", 10, samplefiles::littleEndian (65, 2)); },
                         "has 65 channels; 1 to 64 are read" },
        UnreadableCase { "threeThousandChannels",
                         [] (auto& d) { return samplefiles::patch (toneIn (d, "c.wav"), "fmt ", 10, samplefiles::littleEndian (3000, 2)); },
                         "has 3000 channels; 1 to 64 are read" },
        UnreadableCase { "rate8MHz",
                         [] (auto& d)
                         { return samplefiles::patch (toneIn (d, "r.wav"), "fmt ", 12, samplefiles::littleEndian (8000000, 4)); },
                         "has a sample rate of 8000000 Hz, outside 8000 to 384000 Hz" },
        UnreadableCase { "flacClaimingAGigaframe",
                         [] (auto& d) { return samplefiles::claimFrames (toneIn (d, "claims.flac"), juce::int64 { 1 } << 30); },
                         "is too long: 1073741824 frames, at most 67108864 are read" },
        UnreadableCase { "sampleOf1e30",
                         [] (auto& d)
                         {
                             auto x = samplefiles::sine (440.0, 44100.0, 44100);
                             x[100] = 1.0e30f;
                             return samplefiles::write (d.getChildFile ("huge.wav"), { x }, 44100.0, 32);
                         },
                         "holds sample values out of range (beyond \u00b11000, infinite or not a number)" }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
