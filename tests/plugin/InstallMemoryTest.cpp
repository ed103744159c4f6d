#include "HeapCounter.h"

#include "plugin/GlossolariaAudioProcessor.h"
#include "synthesis/LorisVoice.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace
{
constexpr double rate = 48000.0;

// Many partials with breakpoints every 4 ms over one second: tables well worth sharing.
Loris::PartialList denseSound()
{
    Loris::PartialList list;
    for (int n = 0; n < 1000; ++n)
    {
        Loris::Partial partial;
        for (int k = 0; k < 250; ++k)
            partial.insert (0.004 * k, Loris::Breakpoint (100.0 + 19.0 * n, 0.001, 0.0, 0.0));
        list.push_back (partial);
    }
    return list;
}

template<typename Action>
std::size_t bytesAllocatedBy (Action&& action)
{
    HeapCounter::reset();
    {
        HeapCounter counter;
        action();
    }
    return HeapCounter::bytes();
}

struct InstallCase
{
    std::string name;
    bool newHostRate; // counts the reinstall of a host rate change instead of the install
};

void PrintTo (const InstallCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharedSound : public ::testing::TestWithParam<InstallCase>
{
};
} // namespace

// One voice building the sound on its own is the yardstick: sixteen voices that each built their
// own would allocate sixteen times that; the quantisation of the master list comes on top.
TEST_P (SharedSound, AllocatesAboutOneVoicesBuildNotSixteen)
{
    const auto sound = denseSound();
    LorisVoice alone;
    alone.setCurrentPlaybackSampleRate (rate);
    const auto oneBuild = bytesAllocatedBy ([&] { const auto content = alone.prepare (sound); });

    GlossolariaAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    Loris::PartialList copy (sound);
    std::size_t installed = 0;
    if (GetParam().newHostRate)
    {
        processor.installPartials (std::move (copy));
        installed = bytesAllocatedBy ([&] { processor.prepareToPlay (rate / 2.0, 512); });
    }
    else
    {
        installed = bytesAllocatedBy ([&] { processor.installPartials (std::move (copy)); });
    }

    const auto quantisation = bytesAllocatedBy ([&] { processor.quantizePartials (rate); });
    EXPECT_LT (installed, quantisation + 3 * oneBuild);
    EXPECT_EQ (processor.copyPartials().size(), sound.size());
}

INSTANTIATE_TEST_SUITE_P (Processor, SharedSound, ::testing::Values (InstallCase { "Install", false }, InstallCase { "NewHostRate", true }),
                          [] (const auto& test) { return test.param.name; });
