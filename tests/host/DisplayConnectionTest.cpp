// The plug-in's connection to the X display in a host: held only while a window of the plug-in is
// shown, and never the end of the host, neither when the server has no window manager nor when it
// goes away. Each test runs in a process of its own with an X server of its own, which it ends.
#include "HostXErrors.h"
#include "HostedState.h"
#include "PluginHost.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace juce
{
// JUCE's own step of a Linux message loop (modal loops, and with them runDispatchLoopUntil, are off).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int windowWait = 10000;
constexpr int closeWait = 5000;
const char* const warningTitle = "Ooops...";

/** Runs this host's message loop for a while. */
void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** A sample path that names no file: restoring it makes the plug-in show its warning window. */
juce::File missingSample()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria no such sample.wav");
}

/** Plays a note for a few blocks and returns its peak; the host is alive when this returns. */
float playSomeBlocks (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    float peak = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        juce::MidiBuffer midi;
        if (i == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        instance.processBlock (block, midi);
        peak = std::max (peak, block.getMagnitude (0, 0, block.getNumSamples()));
    }
    instance.releaseResources();
    return peak;
}

class DisplayConnection : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isRunning()) << "Xvfb did not start";
        setenv ("DISPLAY", display.name().c_str(), 1);
        instance = host.instantiate();
        ASSERT_NE (instance, nullptr);
    }

    /** Restores a state naming sample, as a host opening a project does. */
    void restore (const juce::File& sample) { host.restoreBlob (*instance, hostedstate::sampleState (sample, 220.0, 176.0)); }

    /** With its display gone, the instrument still analyses a sample and plays it. */
    void expectItStillPlays()
    {
        const auto tone = hostedstate::writeHarmonicTone();
        restore (tone);
        EXPECT_GT (playSomeBlocks (*instance), 0.1f) << "the restored tone sounds";
        tone.deleteFile();
    }

    VirtualDisplay display;
    PluginHost host { GetParam() };
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_P (DisplayConnection, NoneWhileNoWindowIsShown)
{
    pumpMessages (500);
    EXPECT_EQ (display.clients(), 0) << "loaded without a window";

    const auto tone = hostedstate::writeHarmonicTone();
    restore (tone);
    playSomeBlocks (*instance);
    EXPECT_TRUE (display.waitForClients (0, closeWait)) << "restored, the analysis has ended";
    tone.deleteFile();
}

TEST_P (DisplayConnection, ClosesAfterTheLastWindowHasGone)
{
    {
        X11Windows user;
        ASSERT_TRUE (user.isUsable());
        restore (missingSample());
        ASSERT_NE (user.waitForWindow (warningTitle, windowWait), 0u) << "no warning window";
        EXPECT_EQ (display.clients(), 2) << "the user's and the plug-in's";
        ASSERT_TRUE (user.answer (warningTitle, false, windowWait));
    }
    EXPECT_TRUE (display.waitForClients (0, closeWait)) << "the warning was answered";
}

// The host's own window shows the editor; its errors on a server without a window manager are
// the host's to handle. The editor opens twice: the connection comes back with it.
TEST_P (DisplayConnection, EditorOnAServerWithoutAWindowManager)
{
    ignoreXErrorsOfThisHost();
    juce::Desktop::getInstance().getDisplays();
    ASSERT_EQ (display.clients(), 1) << "only the host";

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (1000);
        EXPECT_EQ (display.clients(), 2) << "the host's and the plug-in's";
        playSomeBlocks (*instance);

        editor.reset();
        const auto closing = juce::Time::getMillisecondCounter();
        while (display.clients() > 1 && juce::Time::getMillisecondCounter() - closing < (juce::uint32) closeWait)
            pumpMessages (50);
        EXPECT_EQ (display.clients(), 1) << "the editor has closed";
    }
    closeThisHostsDisplay();
}

TEST_P (DisplayConnection, ServerThatEndsLeavesTheHostRunning)
{
    pumpMessages (300);
    display.stop();
    pumpMessages (1000);
    expectItStillPlays();
    instance.reset();
}

// A bare server answers some requests of the window with errors; then it goes away.
TEST_P (DisplayConnection, WindowOnABareServerThatEndsLeavesTheHostRunning)
{
    restore (missingSample());
    ASSERT_TRUE (display.waitForClients (1, windowWait)) << "no window was opened";
    pumpMessages (1000);
    display.stop();
    pumpMessages (1000);
    expectItStillPlays();
    instance.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, DisplayConnection, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });
