// The plug-in's windows in hosts that build it on a thread other than its message thread (VST3 and
// LV2 on Linux): the job's question and warning must appear on screen and take the user's answer.
// Runs under xvfb-run.
#include "HostedFormats.h"
#include "X11Windows.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace
{
constexpr int windowWait = 20000;
constexpr int testWait = 30000;
constexpr double rate = 44100.0;
constexpr int blockSize = 512;

// 21 s of a quiet tone at a low rate: longer than the 20 s the job asks about, cheap to analyse.
juce::File writeLongSample (const juce::String& format)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("glossolaria long sample " + format + ".wav");
    const double sampleRate = 8000.0;
    juce::AudioBuffer<float> tone (1, (int) (21.0 * sampleRate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / sampleRate));
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

/** Ends the process when a host call that waits for a window's answer never returns: nothing
    else could stop the test then. */
class Watchdog
{
public:
    Watchdog (int timeoutMilliseconds, const char* what)
        : thread ([this, timeoutMilliseconds, what] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! woken.wait_for (lock, std::chrono::milliseconds (timeoutMilliseconds), [this] { return done; }))
              {
                  std::fprintf (stderr, "Timed out: %s\n", what);
                  std::_Exit (EXIT_FAILURE);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        woken.notify_one();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::thread thread;
};

/** Answers every question box with OK until destroyed, as a user who wants the sample would. */
class AnsweringUser
{
public:
    explicit AnsweringUser (X11Windows& screenToUse)
        : screen (screenToUse), thread ([this] { answerQuestions(); })
    {
    }

    ~AnsweringUser()
    {
        stopping = true;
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
            const auto question = screen.waitForWindow (questionTitle, 100);
            if (question == 0)
                continue;
            if (answered == 0)
                askedDuringCall = ! returned;
            screen.pressKey (question, false);
            ++answered;
            screen.waitUntilGone (questionTitle, windowWait);
        }
    }

    static constexpr const char* questionTitle = "Do you...?";
    X11Windows& screen;
    std::atomic<bool> stopping { false }, returned { false }, askedDuringCall { false };
    std::atomic<int> answered { 0 };
    std::thread thread;
};

class HostWindows : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (screen.isUsable()) << "needs an X display with XTEST: run under xvfb-run";
        juce::String error;
        instance = loadPlugin (GetParam(), rate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    /** Restores a state naming sample on this thread, as a host opening a project does. */
    void restore (const juce::File& sample)
    {
        restorePluginBlob (*instance, GetParam(), sampleStateBlob (sample));
    }

    // Declared first, so it also watches the plug-in's destruction.
    const Watchdog watchdog { testWait, "a call into the plug-in waited for a window that never took an answer" };
    X11Windows screen;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

// JUCE's LV2 host builds a new instance and restores the state again when playback is prepared:
// the question comes once more then.
TEST_P (HostWindows, LongSampleAsksAndLoadsWhenTheAnswerIsOk)
{
    const auto sample = writeLongSample (GetParam());
    juce::AudioBuffer<float> output;
    {
        AnsweringUser user (screen);
        restore (sample);
        user.callReturned();
        output = renderNote (*instance, rate, blockSize, 8192);
        EXPECT_GE (user.questionsAnswered(), 1) << "no question window";
        EXPECT_TRUE (user.firstQuestionCameDuringTheCall()) << "the restore did not wait for the answer";
    }
    EXPECT_TRUE (screen.waitUntilGone ("Do you...?", windowWait));
    EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 0.05f) << "the sample was not analysed";
    sample.deleteFile();
}

TEST_P (HostWindows, FileThatFailsShowsTheWarningWindow)
{
    restore (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria no such sample.wav"));

    const auto warning = screen.waitForWindow ("Ooops...", windowWait);
    ASSERT_NE (warning, 0u) << "no warning window";
    screen.pressKey (warning, false);
    EXPECT_TRUE (screen.waitUntilGone ("Ooops...", windowWait));
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindows, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
