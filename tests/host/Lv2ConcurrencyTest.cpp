// The LV2 build as a host runs it on two threads. LV2 makes an instance per rate, and a restore has
// its instance to itself (the plug-in declares no thread-safe restore), so what meets in the plug-in
// is instances: one restored and run again and again while the other thread makes instances at the
// two rates in turn, restores, runs and frees them. Every call returns, and afterwards the first
// instance and the last one made play a note at its pitch, each at its own rate.
#include "HostThreads.h"
#include "HostedTones.h"
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>

using namespace std::chrono_literals;

namespace
{
const juce::File bundle = juce::File (GLOSSOLARIA_ARTEFACTS).getChildFile ("LV2/Glossolaria.lv2");
const juce::String uri (GLOSSOLARIA_LV2_URI);
constexpr int blockSize = 512;
constexpr int key = 64;
constexpr double rates[] = { 44100.0, 48000.0 };
constexpr auto runLength = 2000ms;

/** Half a second after a note-on of key, run block by block on this thread. */
juce::AudioBuffer<float> playKey (Lv2Instance& plugin, double rate)
{
    juce::AudioBuffer<float> output (2, (int) (0.5 * rate) / blockSize * blockSize);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        if (start == 0)
            plugin.runNoteOn (key);
        else
            plugin.run();
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, plugin.output (channel).data(), blockSize);
    }
    return output;
}

/** A few blocks from a note-on of key, as a host plays between its other calls. */
void playBriefly (Lv2Instance& plugin)
{
    plugin.runNoteOn (key);
    for (int block = 0; block < 4; ++block)
        plugin.run();
}
} // namespace

TEST (Lv2Concurrency, InstancesAtTwoRatesRestoreAndRunAtOnce)
{
    const HostedTones tones ({ 220.0, 330.0 }, 0.5);
    Lv2Instance first (bundle, uri, rates[0], blockSize);
    ASSERT_TRUE (first.isValid());
    std::unique_ptr<Lv2Instance> last;
    std::atomic<int> firstState { -1 }, lastRate { 0 }, restores { 0 }, made { 0 }, unmade { 0 };

    HostThreads host ("an LV2 call among restores, runs and instances made at two rates did not return within a minute");
    host.repeat (
        [&] (int round)
        {
            first.restoreBlob (tones.state (round % 2));
            firstState = round % 2;
            ++restores;
            playBriefly (first);
        });
    host.repeat (
        [&] (int round)
        {
            // The instance it replaces goes after the new one is made, as a host switching rates frees the old one.
            auto next = std::make_unique<Lv2Instance> (bundle, uri, rates[round % 2], blockSize);
            if (! next->isValid())
            {
                ++unmade;
                return;
            }
            next->restoreBlob (tones.state ((round + 1) % 2));
            playBriefly (*next);
            last = std::move (next);
            lastRate = round % 2;
            ++made;
        });
    host.runFor (runLength);

    std::cout << restores << " restores of the first instance, " << made << " instances made" << std::endl;
    EXPECT_EQ (unmade, 0);
    ASSERT_GE (firstState, 0) << "no restore returned";
    EXPECT_TRUE (HostedTones::soundsAtKey (playKey (first, rates[0]), rates[0], key)) << "the first instance, after state " << firstState;
    ASSERT_NE (last, nullptr) << "no instance was made";
    EXPECT_TRUE (HostedTones::soundsAtKey (playKey (*last, rates[lastRate]), rates[lastRate], key)) << "the last instance made";
}
