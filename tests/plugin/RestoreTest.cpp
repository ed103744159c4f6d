// Restoring saved states into one instance: from several host threads at once, during the editor's
// analysis, and without a display.
#include "plugin/GlossolariaAudioProcessor.h"
#include "parameters/Parameter.h"

#include "tests/analysis/CompletionEvent.h"
#include "tests/analysis/PartialMeasures.h"
#include "tests/analysis/SampleFiles.h"
#include "tests/gui/MessagePump.h"
#include "tests/host/HostedState.h"
#include "tests/plugin/ConcurrentCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using concurrentcalls::callAtOnce;
using concurrentcalls::timedOut;

// Far more than a restore of a one-second tone needs, also under ThreadSanitizer.
constexpr int callBoundMilliseconds = 60000;
constexpr double toneRate = 22050.0;

/** Sets or (with nullptr) removes the DISPLAY variable for its lifetime. */
class ScopedDisplay
{
public:
    explicit ScopedDisplay (const char* value)
    {
        if (const char* old = std::getenv ("DISPLAY"))
            previous = old;
        set (value);
    }

    ~ScopedDisplay() { set (previous ? previous->c_str() : nullptr); }

private:
    static void set (const char* value)
    {
        if (value != nullptr)
            setenv ("DISPLAY", value, 1);
        else
            unsetenv ("DISPLAY");
    }

    std::optional<std::string> previous;
};

/** A prompt that shows nothing and holds the first run at its start until the job is asked to stop. It
    stands in for the plug-in's windows: with a display set, it needs the message thread free. */
class HoldingPrompt : public AnalysisPrompt
{
public:
    bool needsMessageThread() const override { return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty(); }

    void jobStarted (const juce::String&) override
    {
        if (held.exchange (true))
            return;
        firstHeld.signal();
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (1);
    }

    void setStatus (const juce::String&) override { }
    bool askOkCancel (const juce::String&, const juce::String&) override { return false; }
    bool askAboutRestoredLongSample (const juce::String&, const juce::String&, const juce::String&) override { return false; }
    void showFailure (const AnalysisFailure&) override { }
    void jobFinished() override { }

    CompletionEvent firstHeld;

private:
    std::atomic<bool> held { false };
};

using partialmeasures::meanFrequency;
using partialmeasures::peakAmplitude;

/** The mean frequency of the loudest partial; 0 without partials. */
double loudestFrequency (const Loris::PartialList& partials)
{
    const auto loudest = std::max_element (partials.begin(), partials.end(),
                                           [] (const auto& a, const auto& b) { return peakAmplitude (a) < peakAmplitude (b); });
    return loudest == partials.end() ? 0.0 : meanFrequency (*loudest);
}

std::string restoredPath (GlossolariaAudioProcessor& processor)
{
    return processor.getParameterSet().get ("Last Sample Path")->getDisplayText();
}
} // namespace

class Restore : public ::testing::Test
{
protected:
    Restore() { folder.createDirectory(); }
    ~Restore() override { folder.deleteRecursively(); }

    /** A tone in a file of its own, written once; the tone's frequency tells its partials apart. */
    juce::File tone (double frequency, double seconds = 1.0, double rate = toneRate)
    {
        const auto file = folder.getChildFile ("tone-" + juce::String (frequency) + "-" + juce::String (seconds) + ".wav");
        if (frequencies.emplace (file.getFullPathName().toStdString(), frequency).second)
            samplefiles::write (file, { samplefiles::sine (frequency, rate, static_cast<int> (seconds * rate)) }, rate, 16);
        return file;
    }

    /** A saved state naming a tone, with the tone's pitch and a resolution of four fifths of it. */
    juce::MemoryBlock stateOf (double frequency) { return hostedstate::sampleState (tone (frequency), frequency, 0.8 * frequency); }

    /** Picks a tone and starts its analysis on the message thread, as the editor does. */
    void analyseInTheEditor (GlossolariaAudioProcessor& processor, double frequency)
    {
        const auto path = tone (frequency).getFullPathName().toStdString();
        auto& parameters = processor.getParameterSet();
        parameters.setData ("Last Sample Path", path.data(), path.size(), nullptr);
        parameters.set ("Sample Pitch", frequency, nullptr);
        parameters.set ("Frequency Resolution", 0.8 * frequency, nullptr);
        processor.analyzeSample();
    }

    /** The sound must be the analysis of the sample that the restored parameters name. */
    void expectSoundOfTheState (GlossolariaAudioProcessor& processor)
    {
        const auto named = frequencies.find (restoredPath (processor));
        ASSERT_NE (named, frequencies.end()) << restoredPath (processor);
        EXPECT_EQ (processor.lastAnalysisOutcome(), SampleAnalyzer::Outcome::analysed);
        EXPECT_NEAR (loudestFrequency (processor.copyPartials()), named->second, 2.0);
    }

    const juce::File folder
        = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-restore-test-" + juce::Uuid().toString());
    std::map<std::string, double> frequencies;
};

// Several calls into one instance at once: tools/run-tsan.sh runs these under ThreadSanitizer.
class ConcurrentRestore : public Restore
{
};

class HeadlessRestore : public Restore
{
};

TEST_F (ConcurrentRestore, AllReturnWithTheSoundOfTheState)
{
    GlossolariaAudioProcessor processor;
    for (const int restores : { 2, 3, 5 })
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (std::to_string (restores) + " restores, round " + std::to_string (round));
            std::vector<juce::MemoryBlock> states;
            for (int k = 0; k < restores; ++k)
                states.push_back (stateOf (220.0 + 110.0 * k));
            std::vector<std::function<void()>> calls;
            for (const auto& state : states)
                calls.push_back ([&processor, &state] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
            callAtOnce (calls, "a restore did not return while others ran");
            expectSoundOfTheState (processor);
        }
}

// With a display the editor's analysis runs while the message thread goes on; a host may restore
// a state meanwhile on a thread of its own. The later of the two describes the instrument.
TEST_F (ConcurrentRestore, DuringTheEditorsAnalysisReturnsWithTheRestoredSound)
{
    const ScopedDisplay display (":65535");
    juce::MessageManager::getInstance();
    {
        GlossolariaAudioProcessor processor;
        auto holding = std::make_unique<HoldingPrompt>();
        auto& prompt = *holding;
        processor.setAnalysisPrompt (std::move (holding));

        analyseInTheEditor (processor, 330.0);
        ASSERT_TRUE (prompt.firstHeld.wait (callBoundMilliseconds));
        const auto state = stateOf (220.0);
        std::atomic<bool> returned { false };
        std::thread host (
            [&]
            {
                processor.setStateInformation (state.getData(), (int) state.getSize());
                returned = true;
            });
        if (! pumpUntil ([&] { return returned.load(); }, callBoundMilliseconds))
            timedOut ("the restore did not return during the editor's analysis");
        host.join();
        pumpFor (200);

        EXPECT_EQ (restoredPath (processor), tone (220.0).getFullPathName().toStdString());
        expectSoundOfTheState (processor);
    }
    juce::MessageManager::deleteInstance();
}

TEST_F (ConcurrentRestore, ReplacedByTheEditorsAnalysisReturnsWithItsOutcome)
{
    const ScopedDisplay display (":65535");
    juce::MessageManager::getInstance();
    {
        GlossolariaAudioProcessor processor;
        auto holding = std::make_unique<HoldingPrompt>();
        auto& prompt = *holding;
        processor.setAnalysisPrompt (std::move (holding));

        const auto state = stateOf (220.0);
        std::atomic<bool> returned { false };
        std::atomic<SampleAnalyzer::Outcome> outcomeOnReturn { SampleAnalyzer::Outcome::none };
        std::thread host (
            [&]
            {
                processor.setStateInformation (state.getData(), (int) state.getSize());
                outcomeOnReturn = processor.lastAnalysisOutcome();
                returned = true;
            });
        ASSERT_TRUE (prompt.firstHeld.wait (callBoundMilliseconds));
        analyseInTheEditor (processor, 330.0);
        if (! pumpUntil ([&] { return returned.load(); }, callBoundMilliseconds))
            timedOut ("the restore did not return after the editor's analysis");
        host.join();
        pumpFor (200);

        EXPECT_EQ (outcomeOnReturn, SampleAnalyzer::Outcome::analysed) << "the restore returned before the analysis that replaced its own";
        EXPECT_EQ (restoredPath (processor), tone (330.0).getFullPathName().toStdString());
        expectSoundOfTheState (processor);
    }
    juce::MessageManager::deleteInstance();
}

// A host without a display, or an offline render, reopening a project saved with a long sample.
TEST_F (HeadlessRestore, LoadsALongSampleOfTheStateAndSaysSoInOneLine)
{
    const ScopedDisplay display (nullptr);
    GlossolariaAudioProcessor processor;
    const auto sample = tone (220.0, 21.0, 8000.0);
    const auto state = hostedstate::sampleState (sample, 220.0, 176.0);

    testing::internal::CaptureStderr();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    const juce::String printed (testing::internal::GetCapturedStderr());

    EXPECT_EQ (processor.lastAnalysisOutcome(), SampleAnalyzer::Outcome::analysed);
    EXPECT_NEAR (loudestFrequency (processor.copyPartials()), 220.0, 2.0);
    const auto lines = juce::StringArray::fromLines (printed.trimEnd());
    ASSERT_EQ (lines.size(), 1) << printed;
    EXPECT_TRUE (lines[0].contains (sample.getFullPathName())) << lines[0];
    EXPECT_TRUE (lines[0].contains ("longer than 20 seconds")) << lines[0];
}
