// The VST 2 and VST 3 builds driven through their raw interfaces from several host threads at once,
// as hosts that restore and save on one thread while another resets the audio device: every call
// returns, every save is a whole state, and afterwards a note sounds at its pitch at the last rate.
// And a VST 2 instance closed while another thread restores a long sample.
#include "HostThreads.h"
#include "HostedTones.h"
#include "Vst2Effect.h"
#include "Vst3Component.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace
{
constexpr int blockSize = 512;
constexpr int key = 64;
constexpr double rates[] = { 44100.0, 48000.0 };
// Wine runs the Windows build several times slower, and the CI run has a budget.
#ifdef _WIN32
constexpr auto runLength = 1000ms;
#else
constexpr auto runLength = 2000ms;
#endif

/** Half a second after a note-on of key, processed block by block on this thread. */
template<typename Plugin>
juce::AudioBuffer<float> playKey (Plugin& plugin, double rate)
{
    juce::AudioBuffer<float> output (2, (int) (0.5 * rate) / blockSize * blockSize), block (2, blockSize);
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        plugin.process (block, start == 0 ? key : -1);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, blockSize);
    }
    return output;
}

template<typename Plugin>
class FormatConcurrency : public ::testing::Test
{
};

using RawFormats = ::testing::Types<Vst2Effect, Vst3Component>;
TYPED_TEST_SUITE (FormatConcurrency, RawFormats);
} // namespace

TYPED_TEST (FormatConcurrency, RestoresSavesAndRateChangesMeetWhileNotesPlay)
{
    const HostedTones tones ({ 220.0, 330.0 }, 0.5);
    TypeParam plugin;
    ASSERT_TRUE (plugin.isValid()) << plugin.error();

    // Any save is one of the restored states, or the instance's own first one.
    std::vector<HostedTones::Values> whole { tones.values (0), tones.values (1) };
    const auto own = HostedTones::valuesOf (plugin.save());
    ASSERT_TRUE (own.has_value());
    whole.push_back (*own);

    // The host's own rule: no audio while the instance is suspended or changes its rate.
    std::mutex audio;
    plugin.restart (rates[0], blockSize);
    std::atomic<int> lastState { -1 }, lastRate { 0 }, restores { 0 }, restarts { 0 }, blocks { 0 }, saves { 0 };
    std::mutex brokenLock;
    int mixed = 0, unreadable = 0;
    juce::String firstMix, firstUnreadable;

    HostThreads host ("a call among restores, saves, rate changes and audio did not return within a minute");
    host.repeat (
        [&] (int round)
        {
            plugin.restore (tones.state (round % 2));
            lastState = round % 2;
            ++restores;
        });
    host.repeat (
        [&] (int round)
        {
            {
                const std::lock_guard<std::mutex> lock (audio);
                plugin.restart (rates[round % 2], blockSize);
                lastRate = round % 2;
                ++restarts;
            }
            std::this_thread::sleep_for (round % 2 == 0 ? 3ms : 17ms);
        });
    host.repeat (
        [&] (int round)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            {
                const std::lock_guard<std::mutex> lock (audio);
                plugin.process (block, round % 40 == 0 ? key : -1, round % 40 == 20 ? key : -1);
            }
            ++blocks;
            std::this_thread::sleep_for (1ms);
        });
    host.repeat (
        [&] (int)
        {
            const auto blob = plugin.save();
            const auto saved = HostedTones::valuesOf (blob);
            ++saves;
            if (saved.has_value() && std::find (whole.begin(), whole.end(), *saved) != whole.end())
                return;
            const std::lock_guard<std::mutex> lock (brokenLock);
            if (! saved.has_value() && unreadable++ == 0)
                firstUnreadable = juce::String ((int) blob.getSize()) + " bytes beginning "
                    + juce::String::toHexString (blob.getData(), juce::jmin (16, (int) blob.getSize()));
            if (saved.has_value() && mixed++ == 0)
                firstMix = saved->describe();
        });
    host.runFor (runLength);

    std::cout << restores << " restores, " << restarts << " restarts, " << blocks << " blocks, " << saves << " saves" << std::endl;
    EXPECT_EQ (unreadable, 0) << "saves that are no state of " << saves << "; the first: " << firstUnreadable;
    EXPECT_EQ (mixed, 0) << "saves that mix states of " << saves << "; the first: " << firstMix;
    ASSERT_GE (lastState, 0) << "no restore returned";
    const double rate = rates[lastRate];
    plugin.restart (rate, blockSize);
    EXPECT_TRUE (HostedTones::soundsAtKey (playKey (plugin, rate), rate, key)) << "after restoring state " << lastState;
}

namespace
{
/** A minute of the tone at 44.1 kHz, written once: its restore analyses for about a second here,
    past the longest delay. */
class Vst2ClosingDuringRestore : public ::testing::TestWithParam<int>
{
protected:
    static void SetUpTestSuite() { longTone = std::make_unique<HostedTones> (std::vector<double> { 220.0 }, 60.0); }
    static void TearDownTestSuite() { longTone.reset(); }

    static std::unique_ptr<HostedTones> longTone;
};

std::unique_ptr<HostedTones> Vst2ClosingDuringRestore::longTone;
} // namespace

// The delay starts when the restoring thread is about to call, with the instance in hand.
TEST_P (Vst2ClosingDuringRestore, EveryCallReturns)
{
    Vst2Effect effect;
    ASSERT_TRUE (effect.isValid()) << effect.error();
    effect.restart (rates[0], blockSize);

    const Watchdog watchdog (10000, "closing during a restore: effClose or effSetChunk did not return within 10 s");
    const auto& state = longTone->state (0);
    std::atomic<bool> calling { false };
    std::thread restoring (
        [&]
        {
            auto* instance = effect.aeffect();
            calling = true;
            instance->dispatcher (instance, effSetChunk, 0, (t_fstPtrInt) state.getSize(), const_cast<void*> (state.getData()), 0.0f);
        });
    while (! calling)
        std::this_thread::yield();
    std::this_thread::sleep_for (std::chrono::milliseconds (GetParam()));
    const auto closing = std::chrono::steady_clock::now();
    effect.close();
    const auto closed = std::chrono::steady_clock::now();
    restoring.join();
    std::cout << "effClose " << GetParam() << " ms into the restore returned after "
              << std::chrono::duration_cast<std::chrono::milliseconds> (closed - closing).count() << " ms" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Delays, Vst2ClosingDuringRestore, ::testing::Values (0, 50, 200, 800),
                          [] (const auto& info) { return "After" + std::to_string (info.param) + "ms"; });
