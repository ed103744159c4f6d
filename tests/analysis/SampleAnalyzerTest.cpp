/*
 * Checks how a sample file and its settings become labelled partials, and how a run ends when the
 * file, the settings, the memory or the answer to a question stands in the way. The fixture writes
 * audio files into a temporary folder, fills the settings and gives the analyzer a
 * RecordingPrompt, so tests can compare the results and what was shown. Failure tests first
 * analyse a good tone, then expect its partials to be unchanged. Some tests hold or observe the
 * job through the prompt's events and then stop or replace it. The job thread writes the prompt's
 * records, so they are read after the run ends.
 */
#include "analysis/HeadlessPrompt.h"
#include "analysis/SampleAnalyzer.h"
#include "AllocationLimit.h"
#include "PartialMeasures.h"
#include "RecordingPrompt.h"
#include "SampleFiles.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <tuple>

namespace
{
// The fixture passes this title to the analyzer and expects it back through jobStarted. The texts
// below are compared letter for letter with what the run shows, so a change of wording there must
// be made here too.
const juce::String title ("Glossolaria is loading...");
const juce::String warningTitle ("Ooops...");
const juce::String loadFailure ("Glossolaria can not load file, sorry...");
const juce::String questionTitle ("Do you...?");
const juce::String question ("Do you REALLY want to load sample longer than 20 sec?");
constexpr double quietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// Bounds a wait for a signal from another thread, so that a callback that never comes fails the
// test instead of hanging it.
constexpr int longWait = 120000;
// Far above what a one-second test file needs, far below what a lying header asks for.
constexpr std::size_t allocationLimit = 256u << 20;

using Fingerprint = std::vector<std::tuple<int, double, double, std::size_t>>;

// A short summary to tell whether a list was left alone: a replaced, reordered or emptied list
// gives another vector. It counts breakpoints but does not compare their values; soundOf does
// that.
Fingerprint fingerprint (const Loris::PartialList& partials)
{
    Fingerprint result;
    for (const auto& p : partials)
        result.emplace_back (p.label(), p.startTime(), p.endTime(), p.numBreakpoints());
    return result;
}

using Sound = std::vector<std::tuple<int, double, double, double, double, double>>;

// Every breakpoint of every partial, with its partial's label.
Sound soundOf (const Loris::PartialList& partials)
{
    // The order of the partials is kept, so two equal results also mean that the lists were sorted
    // alike.
    Sound result;
    for (const auto& p : partials)
        for (const auto& [time, bp] : p)
            result.emplace_back (p.label(), time, bp.frequency(), bp.amplitude(), bp.bandwidth(), bp.phase());
    return result;
}

using partialmeasures::meanFrequency;
using partialmeasures::peakAmplitude;

// The list must not be empty: max_element would return its end, which cannot be dereferenced.
// Callers rely on an analysis that found partials.
const Loris::Partial& loudest (const Loris::PartialList& partials)
{
    return *std::max_element (partials.begin(), partials.end(),
                              [] (const auto& a, const auto& b) { return peakAmplitude (a) < peakAmplitude (b); });
}

// Sorted by start time, and each label is the harmonic of the pitch nearest the partial's mean frequency.
void expectSortedAndLabelled (const Loris::PartialList& partials, double pitch)
{
    // Starting at minus infinity lets the first partial pass whatever its start time. An empty
    // list passes as well, so callers that need partials check for them separately.
    double previousStart = -std::numeric_limits<double>::infinity();
    for (const auto& p : partials)
    {
        // Partials may start together; only a start earlier than the one before is an error.
        EXPECT_GE (p.startTime(), previousStart);
        previousStart = p.startTime();
        // With a pitch of 440, a mean of 882 Hz gives 882 / 440 = 2.005 and so label 2. A pitch
        // far above the partial gives label 0, as 440 / 1.0e9 rounds to zero.
        EXPECT_EQ (p.label(), static_cast<int> (std::lround (meanFrequency (p) / pitch)));
    }
}

// Gives frame n the value 0.01 * (n + 1), so neighbouring frames differ and a reversed or shifted
// read shows. The values pass 1.0 from frame 100 on and reach 10.0 at 1000 frames, which is why
// the tests write ramps as 32-bit files.
std::vector<float> ramp (int frames)
{
    std::vector<float> x (static_cast<std::size_t> (frames));
    for (int n = 0; n < frames; ++n)
        x[static_cast<std::size_t> (n)] = 0.01f * static_cast<float> (n + 1);
    return x;
}

// The analyzer keeps its samples as doubles. Each float converts to double without rounding, so
// the tests can compare with exact equality.
std::vector<double> widened (const std::vector<float>& x)
{
    return { x.begin(), x.end() };
}
} // namespace

// Owns what a run needs: the formats, the settings, the analyzer and a folder of its own for the
// files. A test writes a file, calls setInputs, runs the analyzer and then reads the results and
// the prompt's records.
class SampleAnalyzerTest : public ::testing::Test
{
protected:
    SampleAnalyzerTest()
    {
        // Without registered formats the manager has no reader to offer, and no file could be
        // opened.
        formats.registerBasicFormats();
        folder.createDirectory();
        freshPrompt();
    }

    ~SampleAnalyzerTest() override
    {
        // The job may still be reading a file, after a failed assertion for instance, so it is
        // stopped before the folder goes.
        analyzer.stopAnalysis();
        folder.deleteRecursively();
    }

    // Gives the analyzer a new recording prompt and keeps a plain pointer to it. Records of
    // earlier runs are then out of the way, and the settings of the old prompt, such as its
    // answer, are back at their defaults. Call it only between runs, and don't use a reference to
    // the former prompt afterwards.
    RecordingPrompt& freshPrompt()
    {
        auto recording = std::make_unique<RecordingPrompt>();
        prompt = recording.get();
        analyzer.setPrompt (std::move (recording));
        return *prompt;
    }

    // Writes a mono 440 Hz sine and returns its file. The length is rounded to whole frames: 20.01
    // s at 8000 Hz makes 160080 frames. The extension in the name goes with the format wanted, as
    // in tone.aif or tone.flac.
    juce::File tone (const juce::String& name, double seconds = 1.0, double rate = 44100.0, int bits = 16)
    {
        const int frames = static_cast<int> (std::lround (seconds * rate));
        return samplefiles::write (folder.getChildFile (name), { samplefiles::sine (440.0, rate, frames) }, rate, bits);
    }

    // The default resolution is 0.8 times the default pitch: 0.8 * 440 = 352 Hz. The saved-state
    // flag is not touched here, so a test that needs it sets it on the settings itself.
    void setInputs (const juce::String& path, double resolution = 352.0, double pitch = 440.0, bool reverse = false)
    {
        settings.sound.filePath = path;
        settings.sound.frequencyResolution = resolution;
        settings.samplePitch = pitch;
        settings.sound.reverse = reverse;
    }

    // Runs the settings and waits; true when new partials were made.
    bool analyse() { return analyzer.runAndWait (settings) == SampleAnalyzer::Outcome::analysed; }

    // A successful analysis whose partials later failures must leave in place.
    Fingerprint analyseBaseline()
    {
        // A failure here is recorded but does not end the calling test, since EXPECT is used
        // instead of ASSERT, which cannot leave a function that returns a value.
        setInputs (tone ("baseline.wav").getFullPathName());
        EXPECT_TRUE (analyse());
        EXPECT_FALSE (analyzer.copyPartials().empty());
        // The baseline's own titles, statuses and finished run must not count in the test that
        // follows, which may expect exactly one finished run or none started.
        freshPrompt();
        return fingerprint (analyzer.copyPartials());
    }

    // Declared before the analyzer, which is built from it, and so destroyed after it. The
    // analyzer must never outlive the formats it reads with.
    juce::AudioFormatManager formats;
    SampleAnalyzer::Settings settings;
    SampleAnalyzer analyzer { formats, title };
    // Not owned: the analyzer took the prompt over in freshPrompt, and this pointer serves to
    // configure it before a run and read it afterwards.
    RecordingPrompt* prompt = nullptr;
    // The random part of the name gives each fixture its own folder, so tests running side by side
    // do not overwrite or delete each other's files.
    const juce::File folder
        = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-analysis-test-" + juce::Uuid().toString());
};

// One file format and bit depth to write the same tone in. The extension of the file name selects
// the format, the name labels the test.
struct FormatCase
{
    const char* name;
    const char* fileName;
    int bits;
};

class SampleAnalyzerFormat : public SampleAnalyzerTest,
                             public ::testing::WithParamInterface<FormatCase>
{
};

// Runs one second of tone through a whole analysis and checks the sample data, the partials and
// what the prompt was shown. The frame count must be exact even for a lossy format, while
// frequency and amplitude have tolerances.
TEST_P (SampleAnalyzerFormat, AnalysesASineIntoLabelledSortedPartials)
{
    setInputs (tone (GetParam().fileName, 1.0, 44100.0, GetParam().bits).getFullPathName());
    ASSERT_TRUE (analyse());

    EXPECT_EQ (analyzer.getSampleRate(), 44100.0);
    EXPECT_EQ (analyzer.getSamples().size(), 44100u);
    // This copy is made before takePartials empties the analyzer, so the later checks still have
    // partials to look at.
    const auto partials = analyzer.copyPartials();
    ASSERT_FALSE (partials.empty());
    expectSortedAndLabelled (partials, 440.0);
    // Taking hands the partials over once: the second take gives no value, not an empty list, and
    // a copy made after it is empty.
    const auto taken = analyzer.takePartials();
    ASSERT_TRUE (taken.has_value());
    EXPECT_EQ (taken->size(), partials.size());
    EXPECT_FALSE (analyzer.takePartials().has_value()) << "taken once";
    EXPECT_TRUE (analyzer.copyPartials().empty());
    const auto& main = loudest (partials);
    // The tone has the frequency of the sample pitch, 440 / 440 = 1, so its partial is the first
    // harmonic.
    EXPECT_EQ (main.label(), 1);
    EXPECT_NEAR (meanFrequency (main), 440.0, 1.0);
    EXPECT_NEAR (peakAmplitude (main), 0.5, 0.05);

    EXPECT_EQ (prompt->startedTitles, std::vector<juce::String> { title });
    // The whole list is compared, so an extra, missing or reordered status fails as well.
    EXPECT_EQ (prompt->statuses, (std::vector<juce::String> { "Reading file...", "Anayzing sample...", "Processing partials..." }));
    EXPECT_TRUE (prompt->questions.empty());
    EXPECT_TRUE (prompt->warnings.empty());
    EXPECT_EQ (prompt->finishedRuns, 1);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores. The same holds for the other parameter tables below.
INSTANTIATE_TEST_SUITE_P (Formats, SampleAnalyzerFormat,
                          ::testing::Values (FormatCase { "wav8", "tone.wav", 8 }, FormatCase { "wav16", "tone.wav", 16 },
                                             FormatCase { "wavFloat", "tone.wav", 32 }, FormatCase { "aiff24", "tone.aif", 24 },
                                             FormatCase { "flac16", "tone.flac", 16 }, FormatCase { "oggVorbis", "tone.ogg", 16 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// A tone in opposite phase in the two channels cancels, a panned tone keeps its mean level, and
// nothing is added: no offset, no tone that neither channel has.
TEST_F (SampleAnalyzerTest, StereoBecomesTheMeanOfItsChannels)
{
    // One second holds 441 and 882 whole periods of the two tones, so both sum to about zero and
    // an added offset would stand out in the mean.
    const int frames = 44100;
    const auto opposite = samplefiles::sine (441.0, 44100.0, frames, 0.4f);
    const auto panned = samplefiles::sine (882.0, 44100.0, frames, 0.5f);
    std::vector<float> left (frames), right (frames);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // The mean of the two channels is 0.5 * (0.9 + 0.1) = 0.5 times the panned tone, and the
        // 441 Hz tone drops out. With a tone of amplitude 0.5 that leaves a peak of 0.25 at 882
        // Hz.
        left[i] = opposite[i] + 0.9f * panned[i];
        right[i] = -opposite[i] + 0.1f * panned[i];
    }
    setInputs (samplefiles::write (folder.getChildFile ("stereo.wav"), { left, right }, 44100.0, 32).getFullPathName());
    ASSERT_TRUE (analyse());

    const auto& mono = analyzer.getSamples();
    ASSERT_EQ (mono.size(), left.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        // Exact equality works because a 32-bit file keeps the floats as they are and the mean is
        // taken in double. Averaging in float could round differently and fail here.
        ASSERT_EQ (mono[i], 0.5 * (static_cast<double> (left[i]) + static_cast<double> (right[i]))) << "frame " << i;
        sum += mono[i];
    }
    EXPECT_NEAR (sum / frames, 0.0, 1.0e-6) << "an offset was added";
    const auto& main = loudest (analyzer.copyPartials());
    EXPECT_NEAR (meanFrequency (main), 882.0, 2.0);
    EXPECT_NEAR (peakAmplitude (main), 0.25, 0.025);
}

// Compares the samples alone, so it ignores whether the ramp, which is no tone, was analysed into
// partials.
TEST_F (SampleAnalyzerTest, ReverseStartsWithTheLastFrame)
{
    const auto x = ramp (1000);
    setInputs (samplefiles::write (folder.getChildFile ("ramp.wav"), { x }, 44100.0, 32).getFullPathName(), 352.0, 440.0, true);
    analyse();
    // The braces build a float vector from the reverse iterators: it starts with 10.0, the last
    // value of the ramp, and ends with 0.01.
    const auto expected = widened ({ x.rbegin(), x.rend() });
    EXPECT_EQ (analyzer.getSamples(), expected);
}

// Channel 0 must come through unchanged. The counts 3, 4 and 8 cover the step just past stereo and
// larger layouts.
TEST_F (SampleAnalyzerTest, MoreThanTwoChannelsUseTheFirstChannelOnly)
{
    for (const int channels : { 3, 4, 8 })
    {
        samplefiles::Channels data;
        for (int c = 0; c < channels; ++c)
            data.push_back (ramp (500));
        // Only channel 1 is raised. In the three-channel file, a mean over the channels would lie
        // 0.2 / 3, about 0.067, above channel 0.
        for (auto& value : data[1])
            value += 0.2f; // larger than channel 0, so a merge would show
        setInputs (samplefiles::write (folder.getChildFile ("multi.wav"), data, 44100.0, 32).getFullPathName());
        analyse();
        EXPECT_EQ (analyzer.getSamples(), widened (data[0])) << channels << " channels";
    }
}

// One sample length with the answer the prompt gives, whether a question is expected, and how the
// run should end.
struct LengthCase
{
    const char* name;
    int frames; // at 8000 Hz
    bool answer;
    bool asks;
    SampleAnalyzer::Outcome outcome;
    // Stands last with a default, so that the cases about ordinary loading can leave it out.
    bool fromSavedState = false;
};

class SampleAnalyzerLength : public SampleAnalyzerTest,
                             public ::testing::WithParamInterface<LengthCase>
{
};

// Pins the limit from both sides. At 8000 Hz, 160000 frames are exactly 20 s and pass without a
// question, while 160080 frames are 20.01 s and raise it. The answer then decides between an
// analysis and a declined run.
TEST_P (SampleAnalyzerLength, AsksOnlyAboutSamplesLongerThanTwentySeconds)
{
    // Gives a declined run earlier partials to leave in place.
    const auto baseline = analyseBaseline();
    const auto& c = GetParam();
    prompt->answer = c.answer;
    // The frames are silent: only the length matters here, and a silent sample still has to end as
    // analysed.
    setInputs (samplefiles::write (folder.getChildFile ("long.wav"), { std::vector<float> (static_cast<std::size_t> (c.frames), 0.0f) },
                                   8000.0, 16)
                   .getFullPathName());
    settings.fromSavedState = c.fromSavedState;
    analyse();

    EXPECT_EQ (analyzer.lastOutcome(), c.outcome);
    if (c.asks)
        EXPECT_EQ (prompt->questions, (std::vector<RecordingPrompt::Box> { { questionTitle, question } }));
    else
        EXPECT_TRUE (prompt->questions.empty());
    // The notice reaches the prompt only with the question about a restored state's sample. The
    // recording prompt notes it and still asks, so it is there whatever the answer.
    EXPECT_EQ (prompt->notices.size(), c.fromSavedState ? 1u : 0u) << "a prompt that cannot ask would say this";

    if (c.outcome == SampleAnalyzer::Outcome::declined)
    {
        // Declining shows the plain apology with no cause after it, unlike a file that cannot be
        // read.
        EXPECT_EQ (prompt->warnings, (std::vector<RecordingPrompt::Box> { { warningTitle, loadFailure } }));
        // A declined run keeps the former partials but not the former samples: the two are
        // separate results, and samples of another file must not remain beside them.
        EXPECT_EQ (fingerprint (analyzer.copyPartials()), baseline);
        EXPECT_TRUE (analyzer.getSamples().empty());
    }
    else
    {
        EXPECT_TRUE (prompt->warnings.empty());
        EXPECT_EQ (analyzer.getSamples().size(), static_cast<std::size_t> (c.frames));
    }
}

INSTANTIATE_TEST_SUITE_P (
    Durations, SampleAnalyzerLength,
    ::testing::Values (LengthCase { "exactly20s", 160000, false, false, SampleAnalyzer::Outcome::analysed },
                       LengthCase { "longerCancelled", 160080, false, true, SampleAnalyzer::Outcome::declined },
                       LengthCase { "longerAccepted", 160080, true, true, SampleAnalyzer::Outcome::analysed },
                       // A prompt that can ask asks about a restored state's sample as about any other.
                       LengthCase { "restoredLongerCancelled", 160080, false, true, SampleAnalyzer::Outcome::declined, true },
                       LengthCase { "restoredLongerAccepted", 160080, true, true, SampleAnalyzer::Outcome::analysed, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// An empty path means that no sample was chosen, which is not an error. The run ends as noFile
// without starting a job on the prompt, clears the samples and the sample rate, and leaves the
// partials alone.
TEST_F (SampleAnalyzerTest, EmptyPathDoesNothingAndShowsNothing)
{
    const auto baseline = analyseBaseline();
    setInputs ({});
    EXPECT_FALSE (analyse());
    EXPECT_EQ (analyzer.lastOutcome(), SampleAnalyzer::Outcome::noFile);
    EXPECT_EQ (fingerprint (analyzer.copyPartials()), baseline);
    EXPECT_TRUE (analyzer.getSamples().empty());
    EXPECT_EQ (analyzer.getSampleRate(), 0.0);
    EXPECT_TRUE (prompt->startedTitles.empty());
    EXPECT_TRUE (prompt->statuses.empty());
    EXPECT_TRUE (prompt->questions.empty());
    EXPECT_TRUE (prompt->warnings.empty());
}

// Stops the job while it waits for an answer. The prompt would answer no, which otherwise counts
// as declined and brings a warning, so the test also shows that a stop takes precedence over the
// answer.
TEST_F (SampleAnalyzerTest, StopDuringTheQuestionEndsTheRunQuietly)
{
    const auto baseline = analyseBaseline();
    // Must be set before the start, because the job thread reads it as soon as it asks.
    prompt->holdQuestions = true;
    // 20.5 s is over the limit, which is what makes the job ask at all.
    setInputs (tone ("long.wav", 20.5, 8000.0).getFullPathName());
    const auto ticket = analyzer.startAnalysis (settings);
    // Once this returns the job is inside askOkCancel, and only a request to stop lets it out.
    // Stopping earlier could end the run before the question.
    prompt->questionAsked.wait();
    analyzer.stopAnalysis();

    EXPECT_EQ (analyzer.waitFor (ticket), SampleAnalyzer::Outcome::stopped) << "the run ended";
    EXPECT_EQ (analyzer.lastOutcome(), SampleAnalyzer::Outcome::stopped);
    EXPECT_TRUE (prompt->warnings.empty());
    EXPECT_EQ (fingerprint (analyzer.copyPartials()), baseline);
}

// Closing an instrument stops its job: a long analysis must not hold the close up.
TEST_F (SampleAnalyzerTest, StopDuringTheAnalysisEndsItWithoutPartials)
{
    const auto baseline = analyseBaseline();
    // Set before the start, since the job compares each status with it on its own thread and a
    // status already shown is not signalled later.
    prompt->awaitedStatus = "Anayzing sample...";
    // 19 s stays below the question's limit, so the run goes on to the analysis without an answer.
    setInputs (tone ("long.wav", 19.0).getFullPathName(), 40.0);
    const auto ticket = analyzer.startAnalysis (settings);
    prompt->statusShown.wait();
    analyzer.stopAnalysis();

    EXPECT_EQ (analyzer.waitFor (ticket), SampleAnalyzer::Outcome::stopped);
    // This status follows the analysis, so its absence shows that the job ended inside it and did
    // not carry on to the next step.
    EXPECT_EQ (std::count (prompt->statuses.begin(), prompt->statuses.end(), "Processing partials..."), 0);
    EXPECT_TRUE (prompt->warnings.empty());
    EXPECT_EQ (fingerprint (analyzer.copyPartials()), baseline);
}

// Both functions run inside the test, since the folder has a random name: the first makes the
// sample file, the second builds the expected output, which may contain the path of that file.
struct HeadlessCase
{
    const char* name;
    std::function<juce::File (const juce::File& folder)> sample;
    SampleAnalyzer::Outcome outcome;
    std::function<juce::String (const juce::File& sample)> printed; // all the default prompt prints
};

// GoogleTest finds this function by the type of its argument and uses it to print a parameter.
// Otherwise it would print the bytes of the struct, which say nothing about the case.
void PrintTo (const HeadlessCase& c, std::ostream* os)
{
    *os << c.name;
}

class SampleAnalyzerHeadless : public SampleAnalyzerTest, public ::testing::WithParamInterface<HeadlessCase>
{
};

// Without a display the default prompt says, in the instrument's words, why nothing was loaded.
TEST_P (SampleAnalyzerHeadless, SaysWhyNothingWasLoaded)
{
    const auto& c = GetParam();
    // Never given a prompt, so it uses its default one. The fixture's analyzer with its recording
    // prompt takes no part in the run.
    SampleAnalyzer headless (formats, title);
    const auto sample = c.sample (folder);
    setInputs (sample.getFullPathName());
    // Capturing starts after the sample is written and ends when the run is over, so the text
    // holds the output of the run and nothing from the setup.
    testing::internal::CaptureStderr();
    EXPECT_EQ (headless.runAndWait (settings), c.outcome);
    const juce::String printed (testing::internal::GetCapturedStderr());
    EXPECT_EQ (headless.lastOutcome(), c.outcome);
    // The whole text must match, including the line ends, so any further output fails too.
    EXPECT_EQ (printed, c.printed (sample));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, SampleAnalyzerHeadless,
    ::testing::Values (
        HeadlessCase { "longSample",
                       [] (const juce::File& folder)
                       {
                           // 160080 frames at 8000 Hz are 20.01 s, just over the limit.
                           return samplefiles::write (folder.getChildFile ("long.wav"), { samplefiles::sine (440.0, 8000.0, 160080) }, 8000.0,
                                                      16);
                       },
                       SampleAnalyzer::Outcome::declined,
                       [] (const juce::File&)
                       {
                           return warningTitle + " " + loadFailure
                               + " The sample was declined for its length: it is longer than 20 seconds, and without a display nobody "
                                 "can agree to load it.\n";
                       } },
        HeadlessCase { "missingFile", [] (const juce::File& folder) { return folder.getChildFile ("missing.wav"); },
                       SampleAnalyzer::Outcome::loadFailed,
                       [] (const juce::File& sample) { return warningTitle + " " + loadFailure + "\n" + sample.getFullPathName() + " does not exist\n"; } }),
    [] (const auto& info) { return std::string (info.param.name); });

// Without a display nobody could agree; the state was saved with the sample, so it loads.
TEST_F (SampleAnalyzerTest, DefaultPromptLoadsALongSampleOfARestoredStateAndSaysSoInOneLine)
{
    // A fresh analyzer with its default prompt, as in the tests above. The saved-state flag is the
    // only thing that turns a declined sample into a loaded one.
    SampleAnalyzer headless (formats, title);
    const auto file = tone ("long.wav", 20.01, 8000.0);
    setInputs (file.getFullPathName());
    settings.fromSavedState = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ (headless.runAndWait (settings), SampleAnalyzer::Outcome::analysed);
    const juce::String printed (testing::internal::GetCapturedStderr());

    EXPECT_FALSE (headless.copyPartials().empty());
    // The final line break is cut first, so that it cannot count as another line.
    const auto lines = juce::StringArray::fromLines (printed.trimEnd());
    ASSERT_EQ (lines.size(), 1) << printed;
    EXPECT_TRUE (lines[0].contains (file.getFullPathName())) << lines[0];
    // The length is given to one decimal, so 20.01 s reads as 20.0 s. The words about the limit,
    // checked next, tell why the notice appears at all.
    EXPECT_TRUE (lines[0].contains ("20.0 s")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("longer than 20 seconds")) << lines[0];
}

// Declines by default. Consent can be given later through the setter or at once through the
// constructor, and both must lead to the same answer.
TEST (HeadlessPrompt, AnswersQuestionsAsConfigured)
{
    HeadlessPrompt prompt;
    EXPECT_FALSE (prompt.askOkCancel (questionTitle, question));
    prompt.setLoadLongSamples (true);
    EXPECT_TRUE (prompt.askOkCancel (questionTitle, question));
    EXPECT_TRUE (HeadlessPrompt (true).askOkCancel (questionTitle, question));
}

// Relies on there being no message manager when the run ends: this test creates none, and the
// tests that do create one delete it again. The callback then has no message thread to go to and
// runs on the job's thread.
TEST_F (SampleAnalyzerTest, AsyncRunWithoutMessageManagerCallsBackOnTheJobThread)
{
    setInputs (tone ("tone.wav").getFullPathName());
    CompletionEvent called;
    std::thread::id caller;
    analyzer.runAsync (settings,
                       [&]
                       {
                           // Written before the signal, so that the waiting test reads the
                           // finished value.
                           caller = std::this_thread::get_id();
                           called.signal();
                       });
    ASSERT_TRUE (called.wait (longWait));
    // The caller must be another thread: runAsync may not run the callback on the thread that
    // started the run.
    EXPECT_NE (caller, std::this_thread::get_id());
    EXPECT_TRUE (analyzer.lastRunSucceeded());
}

// Starts two runs before the message loop gets a chance to deliver anything, so both callbacks
// would be pending if the first were not dropped.
TEST_F (SampleAnalyzerTest, AsyncRunCallsBackOnTheMessageThreadAndANewerRunSupersedesIt)
{
    // Creating the manager here makes this test's thread the message thread.
    auto* messageManager = juce::MessageManager::getInstance();
    setInputs (tone ("tone.wav").getFullPathName());
    int supersededCalls = 0;
    bool onMessageThread = false;
    analyzer.runAsync (settings, [&] { ++supersededCalls; });
    analyzer.runAsync (settings,
                       [&]
                       {
                           onMessageThread = messageManager->isThisTheMessageThread();
                           // Ends runDispatchLoop below. The loop has no other way out in this
                           // test, so it is the second callback that lets the test go on.
                           messageManager->stopDispatchLoop();
                       });
    messageManager->runDispatchLoop();

    // Checked after the loop has ended, when the newer run has already called back. A call for the
    // replaced run would have raised the count.
    EXPECT_EQ (supersededCalls, 0);
    EXPECT_TRUE (onMessageThread);
    EXPECT_TRUE (analyzer.lastRunSucceeded());
    // Deleted so that a later test starts without a message manager, which the test of the
    // job-thread callback needs.
    juce::MessageManager::deleteInstance();
}

// A host may destroy the instrument on its own thread while the message thread runs the callback
// of a finished run: stopping must wait for that callback, which still uses the instrument.
TEST_F (SampleAnalyzerTest, StoppingWaitsForACallbackThatIsRunningOnAnotherThread)
{
    auto* messageManager = juce::MessageManager::getInstance();
    CompletionEvent loopStarted;
    std::thread messageThread (
        [&]
        {
            // Makes this thread the message thread before the loop starts, so that callbacks are
            // delivered here and the test's thread is free to call stopAnalysis.
            messageManager->setCurrentThreadAsMessageThread();
            loopStarted.signal();
            messageManager->runDispatchLoop();
        });
    ASSERT_TRUE (loopStarted.wait (longWait));

    setInputs (tone ("tone.wav").getFullPathName());
    CompletionEvent callbackStarted;
    std::atomic<bool> callbackEnded { false };
    analyzer.runAsync (settings,
                       [&]
                       {
                           callbackStarted.signal();
                           // Keeps the callback busy well after it has signalled its start. If
                           // stopAnalysis did not wait, it would return during the sleep and find
                           // callbackEnded still false.
                           std::this_thread::sleep_for (std::chrono::milliseconds (300));
                           // Set as the last step, so a true value means the whole callback body
                           // has run. It is atomic because another thread reads it.
                           callbackEnded = true;
                       });
    // Kept and checked only after stopAnalysis, so that the analyzer is stopped even if the
    // callback never started.
    const bool started = callbackStarted.wait (longWait);
    analyzer.stopAnalysis();
    EXPECT_TRUE (started);
    EXPECT_TRUE (callbackEnded) << "stopping returned while the callback was running";

    // The loop has to end before the join, which would otherwise wait forever.
    messageManager->stopDispatchLoop();
    messageThread.join();
    // The thread that was the message thread is gone, so this one takes the role back before it
    // deletes the manager.
    messageManager->setCurrentThreadAsMessageThread();
    juce::MessageManager::deleteInstance();
}

// Two callers may start runs at once: the one whose run was replaced waits for the run that replaced
// it, and returns how that one ended.
TEST_F (SampleAnalyzerTest, AWaiterOfAReplacedRunReturnsWithTheOutcomeOfTheRunThatReplacedIt)
{
    // Holds the first run at its question, so it is certainly unfinished when the second one
    // replaces it.
    prompt->holdQuestions = true;
    setInputs (tone ("long.wav", 20.5, 8000.0).getFullPathName());
    const auto replaced = analyzer.startAnalysis (settings);
    prompt->questionAsked.wait();

    std::atomic<SampleAnalyzer::Outcome> waited { SampleAnalyzer::Outcome::none };
    CompletionEvent returned;
    std::thread waiter (
        [&]
        {
            // The waiter may get here before or after the replacement starts. Both orders must
            // give the same outcome, so the test does not need to control them.
            waited = analyzer.waitFor (replaced);
            returned.signal();
        });
    // One second long, so this run asks nothing and the held question cannot block it. The
    // resolution is again 0.8 times the pitch: 0.8 * 660 = 528 Hz.
    setInputs (samplefiles::write (folder.getChildFile ("fifth.wav"), { samplefiles::sine (660.0, 44100.0, 44100) }, 44100.0, 16)
                   .getFullPathName(),
               528.0, 660.0);
    const auto replacing = analyzer.startAnalysis (settings);
    const bool waiterReturned = returned.wait (longWait);
    if (! waiterReturned)
        analyzer.stopAnalysis(); // lets the waiter go, so that the thread can be joined
    // Joined before any assertion that may leave the test, because destroying a joinable thread
    // ends the program.
    waiter.join();

    ASSERT_TRUE (waiterReturned);
    // Tickets grow with each start, which lets a waiter tell that its run was replaced by a later
    // one.
    EXPECT_GT (replacing, replaced);
    EXPECT_EQ (waited.load(), SampleAnalyzer::Outcome::analysed);
    // Asking again with the old ticket, now that everything has ended, gives the outcome of the
    // newer run too.
    EXPECT_EQ (analyzer.waitFor (replaced), SampleAnalyzer::Outcome::analysed);
    // The frequency tells whose partials these are: the first file holds a 440 Hz tone, the second
    // one 660 Hz.
    EXPECT_NEAR (meanFrequency (loudest (analyzer.copyPartials())), 660.0, 1.0);
    EXPECT_TRUE (prompt->warnings.empty()) << "the replaced run showed nothing";
}

// The finest resolution is 30 Hz, and smaller positive values give the same result as 30, down to
// the last breakpoint. Zero and negative values are not raised to it: they fail, as the table of
// bad inputs shows.
TEST_F (SampleAnalyzerTest, ResolutionFinerThanTheInstrumentOffersIsAnalysedAtItsFinest)
{
    const auto path = tone ("tone.wav").getFullPathName();
    setInputs (path, 30.0);
    ASSERT_TRUE (analyse());
    // Compares the full breakpoints and not just the fingerprint, since a slightly different
    // analysis could have the same labels, times and counts.
    const auto atFinest = soundOf (analyzer.copyPartials());

    for (const double resolution : { 0.001, 1.0, 29.9 })
    {
        setInputs (path, resolution);
        // In force for the whole pass. A value such as 0.001 Hz taken literally would call for
        // enormous buffers and run into it.
        const AllocationLimit limit (allocationLimit);
        ASSERT_TRUE (analyse()) << resolution << " Hz";
        EXPECT_TRUE (soundOf (analyzer.copyPartials()) == atFinest) << resolution << " Hz";
    }
}

// A file type and the number of frames its header is made to claim, while the data stays one
// second long.
struct ClaimCase
{
    const char* name;
    const char* fileName;
    juce::int64 frames;
};

class SampleAnalyzerClaim : public SampleAnalyzerTest,
                            public ::testing::WithParamInterface<ClaimCase>
{
};

// The frames the file can hold count, not those the header promises. Taken at its word, a header
// of 2^30 frames at 44100 Hz would mean almost seven hours, bring up the question about long
// samples and ask for gigabytes.
TEST_P (SampleAnalyzerClaim, HeaderClaimingMoreFramesThanTheFileHoldsReadsWhatItHolds)
{
    const auto source = tone (GetParam().fileName);
    const juce::File file = samplefiles::claimFrames (source, GetParam().frames);
    setInputs (file.getFullPathName());
    const AllocationLimit limit (allocationLimit);
    ASSERT_TRUE (analyse()) << (prompt->warnings.empty() ? juce::String() : prompt->warnings[0].second);
    EXPECT_TRUE (prompt->questions.empty()) << "its length is what the file holds";
    // The true 44100 frames must all be there. At two bytes per mono frame, half the file size is
    // the most it could hold, so a few extra frames read from other bytes are tolerated.
    EXPECT_GE (analyzer.getSamples().size(), 44100u);
    EXPECT_LE (analyzer.getSamples().size(), static_cast<std::size_t> (file.getSize() / 2));
}

// The counts are 64-bit because they do not fit a signed int: 2^31 is one more than its largest
// value, and 0xffffffff is the largest count a 32-bit field can carry.
INSTANTIATE_TEST_SUITE_P (Claims, SampleAnalyzerClaim,
                          ::testing::Values (ClaimCase { "wavGigaframe", "claims.wav", juce::int64 { 1 } << 30 },
                                             ClaimCase { "aiffTwoToThe31", "claims.aif", juce::int64 { 1 } << 31 },
                                             ClaimCase { "aiffLargestCount", "claims.aif", 0xffffffff }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Lack of memory ends the run as failed, not loadFailed, because the file itself is fine. The
// warning says so in words, and the former partials survive although the samples are gone.
TEST_F (SampleAnalyzerTest, RunningOutOfMemoryFailsClearlyAndKeepsThePreviousPartials)
{
    const auto baseline = analyseBaseline();
    setInputs (tone ("long.wav", 10.0).getFullPathName());
    {
        // Ten seconds are 441000 frames, which take 3528000 bytes as doubles, over three times
        // this limit of 1048576 bytes. The block ends the limit before the checks, which allocate
        // memory themselves.
        const AllocationLimit limit (1u << 20); // less than the ten seconds need
        EXPECT_FALSE (analyse());
    }
    EXPECT_EQ (analyzer.lastOutcome(), SampleAnalyzer::Outcome::failed);
    EXPECT_EQ (
        prompt->warnings,
        (std::vector<RecordingPrompt::Box> { { warningTitle, loadFailure + "\nThere is not enough memory to load and analyse it." } }));
    EXPECT_EQ (fingerprint (analyzer.copyPartials()), baseline);
    EXPECT_TRUE (analyzer.getSamples().empty());
}

// One input to analyse: a function that prepares the file and returns its path, the two settings
// that may be wrong themselves, and the expected outcome. Without a cause, the test only checks
// that the warning says something after the path.
struct BadInput
{
    const char* name;
    std::function<juce::String (const juce::File& folder)> path;
    double resolution;
    double pitch;
    SampleAnalyzer::Outcome outcome;
    const char* cause = nullptr; // what a load failure's warning says about the file, after its path
};

// The words for values that are not audio.
const char* const outOfRange = "holds sample values out of range (beyond \u00b11000, infinite or not a number)";

// Writes one second of tone, so the frame count equals the rate, and returns the path. The name is
// fixed: a second call in the same folder means the same file.
juce::String toneIn (const juce::File& folder, double rate = 44100.0)
{
    return samplefiles::write (folder.getChildFile ("tone.wav"), { samplefiles::sine (440.0, rate, static_cast<int> (rate)) }, rate, 16)
        .getFullPathName();
}

// Stores the given bytes under a name as they are, which lets a case pair an audio extension with
// content that is no audio.
juce::String bytesIn (const juce::File& folder, const char* name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file.getFullPathName();
}

// Returns the first bytes of a file, as if it had been cut off there. The count must not exceed
// the file's size, because the block would then grow and its added bytes would not be set.
juce::MemoryBlock startOf (const juce::File& file, std::size_t bytes)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    data.setSize (bytes);
    return data;
}

// A tone file with some bytes after the start of a chunk overwritten.
juce::String patchedIn (const juce::File& folder, const char* name, const char* chunk, std::size_t offset, std::vector<unsigned char> patch)
{
    // A one-second 16-bit mono tone, so that apart from the patched bytes the file is a valid one.
    const auto source = samplefiles::write (folder.getChildFile (name), { samplefiles::sine (440.0, 44100.0, 44100) }, 44100.0, 16);
    return samplefiles::patch (source, chunk, offset, patch).getFullPathName();
}

// A WAV tone whose header claims another sample rate.
juce::String rateIn (const juce::File& folder, std::uint32_t rate)
{
    // The offset counts from the chunk's name: 4 bytes of name, 4 of size, 2 of format tag and 2
    // of channel count put the rate at 12. Only the header changes, so the 44100 frames last 44100
    // / 8000 = 5.5 s at a claimed 8000 Hz, and no question comes up.
    return patchedIn (folder, "rate.wav", "fmt ", 12, samplefiles::littleEndian (rate, 4));
}

// A mono 16-bit WAV tone whose header claims more channels: JUCE reads zero frames per chunk of a
// file with more than 2,880 of them.
juce::String channelsIn (const juce::File& folder, std::uint16_t channels)
{
    // The channel count lies two bytes before the rate, at 4 + 4 + 2 = 10, and is a 16-bit number.
    return patchedIn (folder, "channels.wav", "fmt ", 10, samplefiles::littleEndian (channels, 2));
}

// Writes a good tone and lets its header claim another number of frames, in the format that the
// name's extension selects.
juce::String claimingIn (const juce::File& folder, const char* name, juce::int64 frames)
{
    const auto source = samplefiles::write (folder.getChildFile (name), { samplefiles::sine (440.0, 44100.0, 44100) }, 44100.0, 16);
    return samplefiles::claimFrames (source, frames).getFullPathName();
}

// A tone written in the format of one name and then given another: only its content tells the format.
juce::String toneRenamed (const juce::File& folder, const char* written, const char* name)
{
    const auto file = samplefiles::write (folder.getChildFile (written), { samplefiles::sine (440.0, 44100.0, 44100) }, 44100.0, 16);
    const auto target = folder.getChildFile (name);
    // If the move fails, the empty path makes the run end as noFile, which none of the cases
    // expects, so the test fails instead of passing by accident.
    return file.moveFileTo (target) ? target.getFullPathName() : juce::String();
}

// Written with 32 bits, because integer formats could not hold not-a-number, infinity or values
// far beyond 1. An empty vector gives a file without frames.
juce::String floatsIn (const juce::File& folder, std::vector<float> x)
{
    return samplefiles::write (folder.getChildFile ("floats.wav"), { std::move (x) }, 44100.0, 32).getFullPathName();
}

class SampleAnalyzerBadInput : public SampleAnalyzerTest,
                               public ::testing::WithParamInterface<BadInput>
{
};

// Runs one case after a good analysis and checks the promises for its outcome. An unusable file or
// setting leaves the former partials and brings exactly one warning, while an input that only
// looks bad is analysed without any.
TEST_P (SampleAnalyzerBadInput, FailsClearlyAndKeepsThePreviousPartials)
{
    const auto baseline = analyseBaseline();
    const auto& c = GetParam();
    const auto path = c.path (folder);
    setInputs (path, c.resolution, c.pitch);
    // Created after the file is prepared and kept to the end of the test, so a damaged header or
    // an extreme setting cannot pass by asking for huge amounts of memory.
    const AllocationLimit limit (allocationLimit);
    EXPECT_EQ (analyzer.runAndWait (settings), c.outcome) << "the run ends on every path";
    EXPECT_EQ (analyzer.lastOutcome(), c.outcome);
    // The prompt is told once that the job finished, whatever the outcome, so nothing it opened
    // for the run stays open. The baseline's run does not count, since it had another prompt.
    EXPECT_EQ (prompt->finishedRuns, 1);
    const auto partials = analyzer.copyPartials();
    if (c.outcome == SampleAnalyzer::Outcome::loadFailed)
    {
        // The apology, then the file and what is wrong with it.
        ASSERT_EQ (prompt->warnings.size(), 1u);
        EXPECT_EQ (prompt->warnings[0].first, warningTitle);
        const auto& message = prompt->warnings[0].second;
        // The cause may hold a plus-minus sign, stored as UTF-8. It has to be converted with
        // fromUTF8, since a JUCE string made straight from char data expects plain ASCII.
        if (c.cause != nullptr)
            EXPECT_EQ (message, loadFailure + "\n" + path + " " + juce::String::fromUTF8 (c.cause));
        else
            EXPECT_TRUE (message.startsWith (loadFailure + "\n" + path + " ") && ! message.endsWith (path + " ")) << message;
        // The run's result keeps the cause as a value, for whoever words it.
        const auto failure = analyzer.lastFailure();
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->what, AnalysisFailure::What::fileUnusable);
        // The path comes back exactly as it was set, even if it is relative or names a directory.
        EXPECT_EQ (failure->path, path);
        if (c.cause != nullptr)
            EXPECT_EQ (failure->detail, juce::String::fromUTF8 (c.cause));
        EXPECT_EQ (fingerprint (partials), baseline);
    }
    else if (c.outcome == SampleAnalyzer::Outcome::failed)
    {
        ASSERT_EQ (prompt->warnings.size(), 1u);
        EXPECT_EQ (prompt->warnings[0].first, warningTitle);
        EXPECT_TRUE (prompt->warnings[0].second.startsWith (loadFailure + "\n")) << prompt->warnings[0].second;
        // The 1 is the line break after the apology: there must be at least one more character,
        // whatever the text is.
        EXPECT_GT (prompt->warnings[0].second.length(), loadFailure.length() + 1) << "the library's message follows";
        EXPECT_EQ (fingerprint (partials), baseline);
    }
    else
    {
        EXPECT_TRUE (prompt->warnings.empty());
        // The partials are those of this input now, so their labels are checked against its own
        // pitch. An input too short to give partials passes with an empty list.
        expectSortedAndLabelled (partials, c.pitch);
    }
}

using O = SampleAnalyzer::Outcome;

// loadFailed stands for a file that cannot be used, failed for settings that cannot be analysed
// with a good file. The analysed cases mark the edges: odd input that must still work. Limits
// appear in pairs where possible, such as rates of 8000 and 7999 Hz or 384000 and 384001 Hz.
const BadInput badInputs[] = {
    BadInput { "missingFile", [] (auto& d) { return d.getChildFile ("missing.wav").getFullPathName(); }, 352.0, 440.0, O::loadFailed,
               "does not exist" },
    BadInput { "directory", [] (auto& d) { return d.getFullPathName(); }, 352.0, 440.0, O::loadFailed },
    BadInput { "relativePath",
               [] (auto& d)
               {
                   // The file is really there in the folder, so the case fails for the form of its
                   // path and not because nothing was written.
                   toneIn (d);
                   return juce::String ("tone.wav");
               },
               352.0, 440.0, O::loadFailed, "is not a full path" },
    BadInput { "emptyFile", [] (auto& d) { return bytesIn (d, "empty.wav", {}); }, 352.0, 440.0, O::loadFailed },
    BadInput { "textFile", [] (auto& d) { return bytesIn (d, "notes.wav", juce::MemoryBlock ("just some text", 14)); }, 352.0, 440.0,
               O::loadFailed, "is not in an audio format we read (WAV, AIFF, FLAC, Ogg-Vorbis)" },
    BadInput { "truncatedHeader", [] (auto& d) { return bytesIn (d, "cut.wav", startOf (juce::File (toneIn (d)), 30)); }, 352.0, 440.0,
               O::loadFailed },
    BadInput { "corruptHeader",
               [] (auto& d)
               {
                   auto bytes = startOf (juce::File (toneIn (d)), 2000);
                   // The first 12 bytes stay, so the file still announces itself as RIFF and WAVE,
                   // but bytes 12 to 35 no longer form a readable chunk.
                   std::fill_n (static_cast<char*> (bytes.getData()) + 12, 24, '\x7f');
                   return bytesIn (d, "corrupt.wav", bytes);
               },
               352.0, 440.0, O::loadFailed },
    // JUCE reads the frames present and silence for the rest the header promises.
    BadInput { "truncatedData", [] (auto& d) { return bytesIn (d, "short.wav", startOf (juce::File (toneIn (d)), 20000)); }, 352.0, 440.0,
               O::analysed },
    BadInput { "flacNamedWav", [] (auto& d) { return toneRenamed (d, "tone.flac", "flac.wav"); }, 352.0, 440.0, O::analysed },
    BadInput { "aiffNamedFlac", [] (auto& d) { return toneRenamed (d, "tone.aif", "aiff.flac"); }, 352.0, 440.0, O::analysed },
    BadInput { "nameEndingInASpace", [] (auto& d) { return toneRenamed (d, "tone.wav", "tone.wav "); }, 352.0, 440.0, O::analysed },
    BadInput { "nameWithoutExtension", [] (auto& d) { return toneRenamed (d, "tone.ogg", "tone"); }, 352.0, 440.0, O::analysed },
    BadInput { "zeroChannels",
               [] (auto& d) {
                   // Channel count zero, at the offset that channelsIn uses.
                   return patchedIn (d, "channels.wav", "fmt ", 10, { 0, 0 });
               },
               352.0, 440.0, O::loadFailed },
    BadInput { "zeroSampleRate",
               [] (auto& d) {
                   return patchedIn (d, "rate.wav", "fmt ", 12, { 0, 0, 0, 0 });
               },
               352.0, 440.0, O::loadFailed },
    BadInput { "notANumberSampleRate",
               [] (auto& d) {
                   // An AIFF rate is an 80-bit float. It follows 4 bytes of name, 4 of size, 2 of
                   // channels, 4 of frame count and 2 of bit depth, so it starts at 16. The
                   // largest exponent, 7fff, with a fraction that is not zero means not a number.
                   return patchedIn (d, "rate.aif", "COMM", 16, { 0x7f, 0xff, 0xc0, 0, 0, 0, 0, 0, 0, 0 });
               },
               352.0, 440.0, O::loadFailed },
    BadInput { "infiniteSampleRate",
               [] (auto& d) {
                   // The same exponent with only the leading mantissa bit set, 0x80, means
                   // infinity.
                   return patchedIn (d, "rate.aif", "COMM", 16, { 0x7f, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 0 });
               },
               352.0, 440.0, O::loadFailed },
    BadInput { "zeroFrames", [] (auto& d) { return floatsIn (d, {}); }, 352.0, 440.0, O::loadFailed },
    BadInput { "nanSample",
               [] (auto& d) {
                   return floatsIn (d, { 0.1f, std::numeric_limits<float>::quiet_NaN(), 0.1f });
               },
               352.0, 440.0, O::loadFailed, outOfRange },
    BadInput { "infiniteSample",
               [] (auto& d) {
                   return floatsIn (d, { 0.1f, -std::numeric_limits<float>::infinity() });
               },
               352.0, 440.0, O::loadFailed, outOfRange },
    BadInput { "nanInOneStereoChannel",
               [] (auto& d)
               {
                   // The bad value is in the second channel only, so checking the first one would
                   // not find it.
                   return samplefiles::write (d.getChildFile ("stereo.wav"),
                                              { { 0.1f, 0.2f }, { 0.1f, std::numeric_limits<float>::quiet_NaN() } }, 44100.0, 32)
                       .getFullPathName();
               },
               352.0, 440.0, O::loadFailed, outOfRange },
    BadInput {
        "beyond1000InOneStereoChannel",
        [] (auto& d) {
            // The mean of 0.2 and 1500 is 750.1, which lies within the range. The case therefore
            // passes only if each channel is checked before the two are merged.
            return samplefiles::write (d.getChildFile ("stereo.wav"), { { 0.1f, 0.2f }, { 0.1f, 1500.0f } }, 44100.0, 32).getFullPathName();
        },
        352.0, 440.0, O::loadFailed, outOfRange },
    BadInput { "oneSample", [] (auto& d) { return floatsIn (d, { 0.5f }); }, 352.0, 440.0, O::analysed },
    BadInput { "eightChannels",
               [] (auto& d)
               {
                   return samplefiles::write (d.getChildFile ("eight.wav"),
                                              samplefiles::Channels (8, samplefiles::sine (440.0, 44100.0, 44100)), 44100.0, 24)
                       .getFullPathName();
               },
               352.0, 440.0, O::analysed },
    BadInput { "rate192k", [] (auto& d) { return toneIn (d, 192000.0); }, 352.0, 440.0, O::analysed },
    BadInput { "resolutionZero", [] (auto& d) { return toneIn (d); }, 0.0, 440.0, O::failed },
    BadInput { "resolutionNegative", [] (auto& d) { return toneIn (d); }, -40.0, 440.0, O::failed },
    BadInput { "resolutionNaN", [] (auto& d) { return toneIn (d); }, quietNaN, 440.0, O::failed },
    BadInput { "resolutionInfinite", [] (auto& d) { return toneIn (d); }, infinity, 440.0, O::failed },
    BadInput { "resolutionHuge", [] (auto& d) { return toneIn (d); }, 1.0e9, 440.0, O::failed },
    BadInput { "pitchZero", [] (auto& d) { return toneIn (d); }, 352.0, 0.0, O::failed },
    BadInput { "pitchNegative", [] (auto& d) { return toneIn (d); }, 352.0, -440.0, O::failed },
    BadInput { "pitchNaN", [] (auto& d) { return toneIn (d); }, 352.0, quietNaN, O::failed },
    BadInput { "pitchInfinite", [] (auto& d) { return toneIn (d); }, 352.0, infinity, O::failed },
    BadInput { "pitchHuge", [] (auto& d) { return toneIn (d); }, 352.0, 1.0e9, O::analysed },
    BadInput { "fifo", [] (auto& d) { return samplefiles::fifo (d.getChildFile ("pipe.wav")).getFullPathName(); }, 352.0, 440.0,
               O::loadFailed },
    BadInput { "sixtyFiveChannels", [] (auto& d) { return channelsIn (d, 65); }, 352.0, 440.0, O::loadFailed },
    BadInput { "threeThousandChannels", [] (auto& d) { return channelsIn (d, 3000); }, 352.0, 440.0, O::loadFailed },
    BadInput { "fortyThousandChannels", [] (auto& d) { return channelsIn (d, 40000); }, 352.0, 440.0, O::loadFailed,
               "has 40000 channels; 1 to 64 are read" },
    BadInput { "flacClaimingAGigaframe", [] (auto& d) { return claimingIn (d, "claims.flac", juce::int64 { 1 } << 30); }, 352.0, 440.0,
               O::loadFailed },
    BadInput { "rate8k", [] (auto& d) { return rateIn (d, 8000); }, 352.0, 440.0, O::analysed },
    BadInput { "rateBelow8k", [] (auto& d) { return rateIn (d, 7999); }, 352.0, 440.0, O::loadFailed },
    BadInput { "rate384k", [] (auto& d) { return rateIn (d, 384000); }, 352.0, 440.0, O::analysed },
    BadInput { "rateAbove384k", [] (auto& d) { return rateIn (d, 384001); }, 352.0, 440.0, O::loadFailed },
    BadInput { "rate8MHz", [] (auto& d) { return rateIn (d, 8000000); }, 352.0, 440.0, O::loadFailed },
    BadInput { "sampleOf1000",
               [] (auto& d) {
                   // The limits themselves are allowed, on both sides.
                   return floatsIn (d, { 0.1f, 1000.0f, -1000.0f });
               },
               352.0, 440.0, O::analysed },
    BadInput { "sampleBeyond1000",
               [] (auto& d) {
                   // Just past the limit, and negative, so a check of the upper side alone would
                   // miss it. A float holds 1000.5 exactly.
                   return floatsIn (d, { 0.1f, -1000.5f });
               },
               352.0, 440.0, O::loadFailed, outOfRange },
    BadInput { "sampleOf1e30",
               [] (auto& d) {
                   // Finite and a valid float, so a test for infinity or not-a-number alone would
                   // let it through.
                   return floatsIn (d, { 0.1f, 1.0e30f });
               },
               352.0, 440.0, O::loadFailed, outOfRange },
};

INSTANTIATE_TEST_SUITE_P (Cases, SampleAnalyzerBadInput, ::testing::ValuesIn (badInputs),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
