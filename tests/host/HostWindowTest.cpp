// The plug-in's windows in hosts that build it on a thread other than its message thread (VST3 and
// LV2 on Linux): the job's question and warning must appear on screen and take the user's answer.
// Runs on a virtual X display (with-virtual-display.sh).
#include "HostedState.h"
#include "PluginHost.h"
#include "Watchdog.h"
#include "X11Windows.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce
{
// JUCE's own step of a Linux message loop (modal loops, and with them runDispatchLoopUntil, are off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int windowWait = 20000;
constexpr int testWait = 30000;
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

/** Runs this host's message loop for a while. */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Answers every question box with OK until destroyed, as a user who wants the sample would. */
class AnsweringUser
{
public:
    explicit AnsweringUser (X11Windows& screenToUse) : screen (screenToUse), thread ([this] { answerQuestions(); }) { }

    ~AnsweringUser() { finish(); }

    /** Stops answering once the window being answered, if any, is dealt with. */
    void finish()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    /** From now on a question counts as asked after the call that started the run returned. */
    void callReturned() { returned = true; }

    int questionsAnswered() const { return answered; }
    bool firstQuestionCameDuringTheCall() const { return askedDuringCall; }

private:
    void answerQuestions()
    {
        while (! stopping)
        {
            if (screen.waitForWindow (questionTitle, 100) == 0)
                continue;
            if (answered == 0)
                askedDuringCall = ! returned;
            if (screen.answer (questionTitle, false, windowWait))
                ++answered;
        }
    }

    static constexpr const char* questionTitle = "Do you...?";
    X11Windows& screen;
    std::atomic<bool> stopping { false }, returned { false }, askedDuringCall { false };
    std::atomic<int> answered { 0 };
    std::thread thread;
};

namespace
{
/** Stereo output of the instance for note 69 played at full velocity from the first sample. */
juce::AudioBuffer<float> renderNote (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numSamples)
{
    instance.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> output (2, numSamples), block (2, blockSize);
    output.clear();
    for (int start = 0; start < numSamples; start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        block.clear();
        instance.processBlock (block, midi);
        const int length = juce::jmin (blockSize, numSamples - start);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    instance.releaseResources();
    return output;
}
} // namespace

class HostWindows : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isUsable()) << "needs an X display with XTEST: run under with-virtual-display.sh";
        instance = host.instantiate (rate, blockSize);
        ASSERT_NE (instance, nullptr);
    }

    /** Restores a state naming sample on this thread, as a host opening a project does. */
    void restore (const juce::File& sample) { host.restoreBlob (*instance, hostedstate::sampleState (sample, 220.0, 176.0)); }

    /** Shows the plug-in's editor in a window of this host, which then runs the plug-in's messages
        on its own message thread, this one. */
    void openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (200);
    }

    /** Keeps this host's message loop running until a note sounds; its peak level, 0 on time-out. */
    float waitForANote()
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) windowWait;
        float level = 0.0f;
        while (level <= 0.05f && juce::Time::getMillisecondCounter() < end)
        {
            pumpMessages (50);
            const auto output = renderNote (*instance, rate, blockSize, 4096);
            level = output.getMagnitude (0, 0, output.getNumSamples());
        }
        return level;
    }

    // Declared first, so it also watches the plug-in's destruction.
    const Watchdog watchdog { testWait, "a call into the plug-in waited for a window that never took an answer" };
    X11Windows screen;
    PluginHost host { GetParam() };
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

// JUCE's LV2 host builds a new instance and restores the state again when playback is prepared:
// the question comes once more then.
TEST_P (HostWindows, LongSampleAsksAndLoadsWhenTheAnswerIsOk)
{
    const auto sample = hostedstate::writeLongTone();
    juce::AudioBuffer<float> output;
    {
        AnsweringUser user (screen);
        restore (sample);
        user.callReturned();
        output = renderNote (*instance, rate, blockSize, 8192);
        user.finish();
        EXPECT_GE (user.questionsAnswered(), 1) << "no question was answered";
        EXPECT_TRUE (user.firstQuestionCameDuringTheCall()) << "the restore did not wait for the answer";
    }
    EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 0.05f) << "the sample was not analysed";
    sample.deleteFile();
}

// The host's thread is then the plug-in's message thread: the restore must not wait on it.
TEST_P (HostWindows, WithTheEditorOpenTheRestoreReturnsAndTheQuestionComesFromTheHostLoop)
{
    openEditor();
    const auto sample = hostedstate::writeLongTone();
    {
        AnsweringUser user (screen);
        restore (sample);
        user.callReturned();
        EXPECT_GT (waitForANote(), 0.05f) << "the sample was not analysed";
        user.finish();
        EXPECT_GE (user.questionsAnswered(), 1) << "no question was answered";
        EXPECT_FALSE (user.firstQuestionCameDuringTheCall()) << "the restore waited on the host's message thread";
    }
    editor.reset();
    sample.deleteFile();
}

TEST_P (HostWindows, FileThatFailsShowsTheWarningWindow)
{
    restore (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria no such sample.wav"));

    ASSERT_NE (screen.waitForWindow ("Ooops...", windowWait), 0u) << "no warning window";
    EXPECT_TRUE (screen.answer ("Ooops...", false, windowWait)) << "the warning did not close";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindows, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
