// The plug-in's windows in hosts that build it on a thread of their own (VST3 and LV2 on Linux):
// the question and the warning of the analysis job must appear on screen. Runs under xvfb-run.
#include "HostedFormats.h"
#include "X11Windows.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <future>

namespace
{
constexpr int windowWait = 20000;

// 21 s of a quiet tone at a low rate: longer than the 20 s the job asks about.
juce::File writeLongSample (const juce::String& format)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("glossolaria long sample " + format + ".wav");
    const double rate = 8000.0;
    juce::AudioBuffer<float> tone (1, (int) (21.0 * rate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

class HostWindows : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P (HostWindows, RestoredLongSampleAsksAndDeclinedLoadShowsTheWarningWindow)
{
    X11Windows screen;
    ASSERT_TRUE (screen.isOpen()) << "run under xvfb-run";
    const auto sample = writeLongSample (GetParam());

    juce::AudioPluginFormatManager manager;
    manager.addFormat (makeFormat (GetParam()).release());
    juce::OwnedArray<juce::PluginDescription> found;
    manager.getFormat (0)->findAllTypesForFile (found, identifierFor (*manager.getFormat (0), GetParam()));
    ASSERT_EQ (found.size(), 1);
    juce::String error;
    auto instance = manager.createPluginInstance (*found[0], 44100.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    juce::XmlElement state ("Glossolaria");
    state.setAttribute ("SamplePitch", "220");
    state.setAttribute ("FrequencyResolution", "176");
    state.setAttribute ("LastSamplePath", sample.getFullPathName());
    state.setAttribute ("Reverse", "0");
    const auto blob = stateBlob (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));

    // The restoring thread waits for the run, which waits for the answer.
    auto restored = std::async (std::launch::async, [&] { restorePluginBlob (*instance, GetParam(), blob); });

    const auto question = screen.waitForWindow ("Do you...?", windowWait);
    ASSERT_NE (question, 0u) << "no question window";
    EXPECT_EQ (restored.wait_for (std::chrono::milliseconds (200)), std::future_status::timeout) << "the run did not wait for the answer";
    screen.pressKey (question, true);
    ASSERT_EQ (restored.wait_for (std::chrono::milliseconds (windowWait)), std::future_status::ready);

    const auto warning = screen.waitForWindow ("Ooops...", windowWait);
    EXPECT_NE (warning, 0u) << "no warning window";
    if (warning != 0)
        screen.pressKey (warning, false);
    instance.reset();
    sample.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostWindows, ::testing::Values ("VST3", "LV2"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
