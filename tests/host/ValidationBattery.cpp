// What strict plug-in validators check, run on every format through JUCE's hosting classes.
#include "HostedState.h"
#include "PluginHost.h"

#ifndef _WIN32
#include "HeapCounter.h"
#include "LoadedModule.h"
#endif

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int blockSizes[] = { 1, 16, 64, 256, 1024, 4096 };

bool isClean (float sample)
{
    return std::isfinite (sample) && (sample == 0.0f || std::abs (sample) >= std::numeric_limits<float>::min());
}

/** Output samples that are not finite or are subnormal. */
int uncleanSamples (const juce::AudioBuffer<float>& buffer, int samples)
{
    int count = 0;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < samples; ++i)
            count += isClean (buffer.getSample (channel, i)) ? 0 : 1;
    return count;
}

double energy (const juce::AudioBuffer<float>& buffer, int samples)
{
    double sum = 0.0;
    for (int i = 0; i < samples; ++i)
        sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
    return sum;
}

// Normalised values a host may send: anywhere in 0..1 and, from buggy hosts, outside it.
float hostValue (std::mt19937& random)
{
    static const float outside[] = { -1.0f, -0.001f, 1.001f, 2.0f, 1.0e6f, -1.0e6f };
    if (std::uniform_int_distribution<int> (0, 3) (random) == 0)
        return outside[std::uniform_int_distribution<int> (0, 5) (random)];
    return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
}

void setRandomParameter (const juce::Array<juce::AudioProcessorParameter*>& parameters, std::mt19937& random)
{
    parameters[std::uniform_int_distribution<int> (0, parameters.size() - 1) (random)]->setValue (hostValue (random));
}

/** The values the plug-in saves must lie in their ranges, whatever the host sent. JUCE's VST3 host
    answers position reads from its own copy of what it sent, so the plug-in's state is asked instead. */
void expectStoredValuesInRange (const PluginHost& host, juce::AudioPluginInstance& instance)
{
    const auto blob = host.pluginBlob (instance);
    ASSERT_GT (blob.getSize(), 9u);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
    ASSERT_NE (xml, nullptr);
    const auto inRange = [&xml] (const char* name, double low, double high)
    {
        const double value = xml->getDoubleAttribute (name, -1.0);
        EXPECT_TRUE (value >= low && value <= high) << name << " = " << xml->getStringAttribute (name);
    };
    inRange ("SamplePitch", 50.0, 10000.0);
    inRange ("FrequencyResolution", 30.0, 10000.0);
    inRange ("Reverse", 0.0, 1.0);
}

class Battery : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { ASSERT_NE (host.description(), nullptr); }
    void TearDown() override { tone.deleteFile(); }

    /** An instance that has analysed the 220 Hz tone, so notes sound, prepared to play. */
    std::unique_ptr<juce::AudioPluginInstance> playingInstance (double rate, int blockSize)
    {
        auto instance = host.instantiate (rate, blockSize);
        if (instance != nullptr)
        {
            host.restoreBlob (*instance, hostedstate::sampleState (tone, 220.0, 176.0));
            instance->prepareToPlay (rate, blockSize);
        }
        return instance;
    }

    PluginHost host { GetParam() };
    const juce::File tone = hostedstate::writeHarmonicTone();
};
} // namespace

TEST_P (Battery, OpensAndClosesFiftyTimes)
{
    juce::AudioBuffer<float> buffer (2, 256);
    for (int round = 0; round < 50; ++round)
    {
        auto instance = host.instantiate (44100.0, 256);
        ASSERT_NE (instance, nullptr) << "round " << round;
        instance->prepareToPlay (44100.0, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        instance->processBlock (buffer, midi);
        instance->releaseResources();
    }
}

// Every rate with every block size, the rate changed without releaseResources in between.
TEST_P (Battery, PlaysCleanlyAtEveryRateAndBlockSize)
{
    auto instance = playingInstance (44100.0, 4096);
    ASSERT_NE (instance, nullptr);
    juce::AudioBuffer<float> buffer (2, 4096);
    for (const double rate : rates)
    {
        instance->prepareToPlay (rate, 4096);
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            const int blocks = juce::jmax (2, (int) (0.05 * rate) / blockSize);
            int unclean = 0;
            double sound = 0.0;
            for (int block = 0; block < blocks; ++block)
            {
                juce::MidiBuffer midi;
                if (block == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
                if (block == blocks - 1)
                    midi.addEvent (juce::MidiMessage::noteOff (1, 69), blockSize - 1);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, blockSize);
                view.clear();
                instance->processBlock (view, midi);
                unclean += uncleanSamples (view, blockSize);
                sound += energy (view, blockSize);
            }
            EXPECT_EQ (unclean, 0);
            EXPECT_GT (sound, 0.0) << "the note made no sound";
        }
    }
    instance->releaseResources();
}

// Random and out-of-range positions on every parameter, between 32-sample blocks, while notes play.
TEST_P (Battery, SurvivesParameterFuzzWhileNotesPlay)
{
    auto instance = playingInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto parameters = PluginHost::ownParameters (*instance);
    ASSERT_EQ (parameters.size(), host.ownParameterCount());

    std::mt19937 random (7);
    juce::AudioBuffer<float> buffer (2, 32);
    int unclean = 0;
    for (int block = 0; block < 3000; ++block)
    {
        for (auto* parameter : parameters)
            if (std::uniform_int_distribution<int> (0, 1) (random) == 0)
                parameter->setValue (hostValue (random));
        juce::MidiBuffer midi;
        if (block % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, std::uniform_int_distribution<int> (30, 100) (random), 0.8f),
                           std::uniform_int_distribution<int> (0, 31) (random));
        buffer.clear();
        instance->processBlock (buffer, midi);
        unclean += uncleanSamples (buffer, 32);
    }
    instance->releaseResources();
    EXPECT_EQ (unclean, 0);
    expectStoredValuesInRange (host, *instance);
}

// After a restore, the plug-in hands back exactly what it was given, and so on again.
TEST_P (Battery, StateRoundTripsByteForByte)
{
    auto instance = host.instantiate();
    ASSERT_NE (instance, nullptr);
    juce::XmlElement xml ("Glossolaria");
    xml.setAttribute ("SamplePitch", "261.5");
    xml.setAttribute ("FrequencyResolution", "209.19999999999998863");
    xml.setAttribute ("LastSamplePath", "/nonexistent/\xc3\xa9t\xc3\xa9 & <\"quoted\"> \xe2\x82\xac.wav");
    xml.setAttribute ("Reverse", "1");
    const auto blob = hostedstate::blobOf (xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    host.restoreBlob (*instance, blob);
    EXPECT_EQ (host.pluginBlob (*instance), blob);

    juce::MemoryBlock first, second;
    instance->getStateInformation (first);
    instance->setStateInformation (first.getData(), (int) first.getSize());
    instance->getStateInformation (second);
    EXPECT_EQ (second, first);

    auto fresh = host.instantiate();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (host.pluginBlob (*fresh), blob);
}

// Damaged projects: the host's own state cut short or scrambled, and our blob inside it
// replaced by random bytes or cut. The plug-in must keep working and report a sane state.
TEST_P (Battery, SurvivesRandomAndTruncatedStates)
{
    auto instance = host.instantiate();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    const auto blob = host.pluginBlob (*instance);
    ASSERT_GT (blob.getSize(), 9u);

    std::mt19937 random (11);
    const auto randomBytes = [&random] (size_t size)
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) std::uniform_int_distribution<int> (0, 255) (random);
        return bytes;
    };

    // An LV2 host parses its own state text and hands the plug-in only the values in it; JUCE's
    // copy of lilv does not survive every damaged text, which is the host's affair.
    const bool pluginReadsHostState = host.formatName != "LV2";
    for (size_t size = 0; pluginReadsHostState && size < hostState.getSize(); size += juce::jmax<size_t> (1, hostState.getSize() / 40))
        instance->setStateInformation (hostState.getData(), (int) size);
    for (int round = 0; pluginReadsHostState && round < 40; ++round)
    {
        auto scrambled = hostState;
        for (int flip = 0; flip < 4; ++flip)
            scrambled[std::uniform_int_distribution<size_t> (0, scrambled.getSize() - 1) (random)] ^= (char) (1 << (round % 8));
        instance->setStateInformation (scrambled.getData(), (int) scrambled.getSize());
        const auto noise = randomBytes (std::uniform_int_distribution<size_t> (1, 400) (random));
        instance->setStateInformation (noise.getData(), (int) noise.getSize());
    }
    for (size_t size = 0; size < blob.getSize(); ++size)
        host.restoreBlob (*instance, juce::MemoryBlock (blob.getData(), size));
    for (int round = 0; round < 40; ++round)
    {
        auto damaged = round % 2 == 0 ? randomBytes (std::uniform_int_distribution<size_t> (1, 300) (random)) : blob;
        if (round % 2 == 1)
            damaged[std::uniform_int_distribution<size_t> (0, damaged.getSize() - 1) (random)]
                = (char) std::uniform_int_distribution<int> (0, 255) (random);
        host.restoreBlob (*instance, damaged);
    }

    juce::MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_GT (after.getSize(), 0u);
    expectStoredValuesInRange (host, *instance);

    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    instance->processBlock (buffer, midi);
    EXPECT_EQ (uncleanSamples (buffer, 512), 0);
    instance->releaseResources();
}

TEST_P (Battery, FourThreadsSetParametersWhileAudioRuns)
{
    auto instance = playingInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    const auto parameters = PluginHost::ownParameters (*instance);
    ASSERT_EQ (parameters.size(), host.ownParameterCount());

    std::atomic<bool> audioDone { false };
    std::vector<std::thread> setters;
    for (unsigned seed = 1; seed <= 4; ++seed)
        setters.emplace_back (
            [&, seed]
            {
                std::mt19937 random (seed);
                // Texts are left out: JUCE's VST3 host reads them under the message manager's lock.
                while (! audioDone)
                {
                    setRandomParameter (parameters, random);
                    parameters[((int) seed - 1) % parameters.size()]->getValue();
                }
            });

    juce::AudioBuffer<float> buffer (2, 256);
    int unclean = 0;
    for (int block = 0; block < 500; ++block)
    {
        juce::MidiBuffer midi;
        if (block % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 45 + block % 40, 0.9f), 3);
        buffer.clear();
        instance->processBlock (buffer, midi);
        unclean += uncleanSamples (buffer, 256);
    }
    audioDone = true;
    for (auto& setter : setters)
        setter.join();
    instance->releaseResources();
    EXPECT_EQ (unclean, 0);
    expectStoredValuesInRange (host, *instance);
}

// A Windows DLL's calls to the allocator are bound when it is linked, to its own runtime's: this
// process's counting allocator cannot see them.
#ifndef _WIN32
namespace
{
/** Where each format's plug-in binary lies, to tell its code from the host's. */
std::string binaryPathPart (const juce::String& format)
{
    if (format == "VST3")
        return "Glossolaria.vst3/Contents/";
    if (format == "LV2")
        return "Glossolaria.lv2/libGlossolaria.so";
    return "VST/Glossolaria.so";
}
} // namespace

// The counting allocator sees every thread's allocations, the plug-in's among them; only those
// made on this thread inside processBlock, with the plug-in's code on the stack, count: JUCE's
// VST3 host allocates in its own processing.
TEST_P (Battery, DoesNotAllocateOnTheAudioThreadAfterTheFirstBlock)
{
    auto instance = playingInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto parameters = PluginHost::ownParameters (*instance);
    ASSERT_EQ (parameters.size(), host.ownParameterCount());

    const auto plugin = LoadedModule::find (binaryPathPart (host.formatName));
    ASSERT_NE (plugin.begin, 0u);
    HeapCounter::countOnlyCallersIn (plugin.begin, plugin.end);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::mt19937 random (3);
    long allocations = 0;
    for (int block = 0; block < 500; ++block)
    {
        midi.clear();
        const int burst = block % 100 == 1 ? 20 : (block % 7 == 0 ? 1 : 0);
        for (int n = 0; n < burst; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block + 3 * n) % 50, 0.7f), n * 20);
        if (block % 11 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block - 5) % 50), 100);
        if (block % 13 == 0)
            parameters[std::uniform_int_distribution<int> (0, 1) (random)]->setValue (hostValue (random));
        buffer.clear();

        HeapCounter::reset();
        {
            HeapCounter counter;
            instance->processBlock (buffer, midi);
        }
        if (block > 0)
            allocations += HeapCounter::allocations();
    }
    HeapCounter::countOnlyCallersIn (0, 0);
    instance->releaseResources();
    EXPECT_EQ (allocations, 0);
}
#endif

INSTANTIATE_TEST_SUITE_P (Formats, Battery, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });
