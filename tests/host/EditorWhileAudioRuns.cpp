// The editor opened and closed while the audio thread plays, and what an LV2 host learns from it:
// needs a display (run under xvfb-run).
#include "HostedState.h"
#include "PluginHost.h"

#if JUCE_LINUX
#include "XErrors.h"
#endif

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
/** Plays notes on its own thread, as a host's audio callback would, until destroyed. */
class AudioLoop
{
public:
    explicit AudioLoop (juce::AudioPluginInstance& plugin) : instance (plugin), thread ([this] { run(); }) { }

    ~AudioLoop()
    {
        stop = true;
        thread.join();
    }

    int blocks() const { return blockCount; }
    int unfiniteSamples() const { return unfinite; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        while (! stop)
        {
            juce::MidiBuffer midi;
            if (blockCount % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 50 + blockCount % 30, 0.9f), 0);
            buffer.clear();
            instance.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    unfinite += std::isfinite (buffer.getSample (channel, i)) ? 0 : 1;
            ++blockCount;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> stop { false };
    std::atomic<int> blockCount { 0 };
    std::atomic<int> unfinite { 0 };
    std::thread thread;
};

class Editor : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (Editor, OpensAndClosesWhileAudioRuns)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display: run it under xvfb-run";
    PluginHost host (GetParam());
    auto instance = host.instantiate (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto tone = hostedstate::writeHarmonicTone();
    host.restoreBlob (*instance, hostedstate::sampleState (tone, 220.0, 176.0));
    instance->prepareToPlay (48000.0, 512);

    {
        AudioLoop audio (*instance);
        for (int round = 0; round < 5; ++round)
        {
#if JUCE_LINUX
            ignoreXErrors();
#endif
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            EXPECT_NE (editor, nullptr) << "round " << round;
            if (editor == nullptr)
                break;
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
            EXPECT_EQ (editor->getWidth(), 300);
            EXPECT_EQ (editor->getHeight(), 300);
            editor.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
        EXPECT_GT (audio.blocks(), 50);
        EXPECT_EQ (audio.unfiniteSamples(), 0);
    }
    instance->releaseResources();
    tone.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, Editor, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });

#if JUCE_PLUGINHOST_LV2

// An LV2 host keeps the controls' values in its ports. A state that holds only the plug-in's own
// values (a project of an older version, a hand-written preset) leaves them at their defaults:
// the plug-in's window shows the host the values in use.
TEST (Lv2Editor, ShowsTheHostTheRestoredValues)
{
    ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()) << "needs a display: run it under xvfb-run";
    PluginHost host ("LV2");
    auto instance = host.instantiate (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);
    host.restoreBlob (*instance, hostedstate::sampleState ({}, 220.0, 176.0));

    ignoreXErrors();
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 10; ++block)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
    }
    editor.reset();
    instance->releaseResources();

    // JUCE's LV2 host maps a control's range linearly onto 0..1.
    const auto position = [&instance] (const juce::String& name)
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (64) == name)
                return parameter->getValue();
        return -1.0f;
    };
    EXPECT_NEAR (position ("Sample Pitch"), (220.0 - 50.0) / (10000.0 - 50.0), 1.0e-5);
    EXPECT_NEAR (position ("Frequency Resolution"), (176.0 - 30.0) / (10000.0 - 30.0), 1.0e-5);
}
#endif
