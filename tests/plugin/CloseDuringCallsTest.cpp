// A host closing an instance while another of its threads is still inside a restore of a long sample.
#include "ConcurrentCalls.h"

#include "plugin/GlossolariaAudioProcessor.h"
#include "tests/host/HostedState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using namespace std::chrono_literals;

struct CloseCase
{
    const char* name;
    std::chrono::milliseconds after; // from the restore's start to the close
};

void PrintTo (const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseDuringRestore : public ::testing::TestWithParam<CloseCase>
{
};
} // namespace

// The points fall before the reading, in it, and in the analysis of the violin.
TEST_P (CloseDuringRestore, EveryCallReturnsAndTheInstanceGoesWhole)
{
    const auto violin = juce::File (GLOSSOLARIA_BENCH_NOTES).getChildFile ("violin.wav");
    ASSERT_TRUE (violin.existsAsFile());
    const auto state = hostedstate::sampleState (violin, 392.0, 313.6);

    auto processor = std::make_unique<GlossolariaAudioProcessor>();
    std::atomic<bool> restoring { false };
    std::thread host (
        [&restoring, &state, instance = processor.get()]
        {
            restoring = true;
            instance->setStateInformation (state.getData(), (int) state.getSize());
        });
    while (! restoring)
        std::this_thread::yield();
    std::this_thread::sleep_for (GetParam().after);

    concurrentcalls::callAtOnce ({ [&] { processor.reset(); } }, "the close did not return");
    concurrentcalls::callAtOnce ({ [&] { host.join(); } }, "the restore did not return after the close");
}

INSTANTIATE_TEST_SUITE_P (Points, CloseDuringRestore,
                          ::testing::Values (CloseCase { "atOnce", 0ms }, CloseCase { "after20ms", 20ms }, CloseCase { "after200ms", 200ms },
                                             CloseCase { "after800ms", 800ms }),
                          [] (const auto& info) { return std::string (info.param.name); });
