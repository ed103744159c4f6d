// Loads the built plug-ins the way hosts do and checks what a host sees.
#include "ExpectedIdentity.h"
#include "HostedFormats.h"
#include "Vst3Factory.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <utility>

namespace
{
struct DefaultParameter
{
    const char* name;
    double scaledDefault;
    const char* text;
};

double scaledFrequency (double value, double minimum, double maximum)
{
    return std::log (value / minimum) / std::log (maximum / minimum);
}

const DefaultParameter expectedParameters[] = {
    { "Sample Pitch", scaledFrequency (440.0, 50.0, 10000.0), "440.0 Hz" },
    { "Frequency Resolution", scaledFrequency (40.0, 30.0, 10000.0), "40.0 Hz" },
    { "Last Sample Path", 0.0, "" },
    { "Reverse", 0.0, "Disabled" },
};

class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        manager.addFormat (makeFormat (GetParam()).release());
        auto& format = *manager.getFormat (0);
        const auto identifier = identifierFor (format, GetParam());
        ASSERT_TRUE (identifier.isNotEmpty());
        format.findAllTypesForFile (descriptions, identifier);
        ASSERT_EQ (descriptions.size(), 1);
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 44100.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = manager.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager manager;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};

// The plug-in's own parameters in its order. The VST3 and LV2 wrappers add a bypass
// switch of their own, and JUCE's LV2 host lists parameters sorted by symbol.
juce::Array<juce::AudioProcessorParameter*> ownParameters (const juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (const auto& expected : expectedParameters)
        for (auto* parameter : instance.getParameters())
            if (parameter->getName (64) == expected.name)
                own.add (parameter);
    return own;
}

bool listsInPluginOrder (const juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) != "Bypass")
            names.add (parameter->getName (64));
    return names == juce::StringArray ("Sample Pitch", "Frequency Resolution", "Last Sample Path", "Reverse");
}
} // namespace

TEST_P (HostedPlugin, DescribesTheInstrument)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Glossolaria");
    EXPECT_EQ (description.manufacturerName, "Harrowgate Labs");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    if (juce::String (GetParam()) != "LV2")
        EXPECT_TRUE (description.version.startsWith ("1.0.2")) << description.version;
}

TEST_P (HostedPlugin, ShowsFourParametersWithDefaultsAndTexts)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    const auto parameters = ownParameters (*instance);
    ASSERT_EQ (parameters.size(), 4);
    if (juce::String (GetParam()) != "LV2")
        EXPECT_TRUE (listsInPluginOrder (*instance));
    // VST2 has no default values; LV2 has no value texts.
    const bool hasDefaults = juce::String (GetParam()) != "VST";
    const bool hasTexts = juce::String (GetParam()) != "LV2";
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        if (hasDefaults)
            EXPECT_NEAR (parameters[i]->getDefaultValue(), expectedParameters[i].scaledDefault, 1.0e-6);
        EXPECT_NEAR (parameters[i]->getValue(), expectedParameters[i].scaledDefault, 1.0e-6);
        if (hasTexts)
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expectedParameters[i].text);
    }
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    ownParameters (*source)[0]->setValueNotifyingHost (0.5f);
    ownParameters (*source)[3]->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    source->prepareToPlay (44100.0, 512);
    source->processBlock (buffer, midi);
    source->releaseResources();

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = instantiate();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock restoredState, freshState;
    restored->getStateInformation (restoredState);
    EXPECT_EQ (restoredState, state);
    instantiate()->getStateInformation (freshState);
    EXPECT_NE (freshState, state);

    // The plug-in does not announce restored values; LV2 hosts only see what they last sent.
    if (juce::String (GetParam()) == "LV2")
        return;
    const auto parameters = ownParameters (*restored);
    EXPECT_NEAR (parameters[0]->getValue(), 0.5f, 1.0e-5);
    EXPECT_NEAR (parameters[3]->getValue(), 1.0f, 1.0e-6);
    EXPECT_NEAR (parameters[1]->getValue(), expectedParameters[1].scaledDefault, 1.0e-6);
}

TEST_P (HostedPlugin, NoteBeforeAnyAnalysisIsSilent)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 4; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.25f); // host input must not reach the output
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, 512), 0.0f) << "block " << block;
    }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::Values ("VST3", "LV2", "VST"),
                          [] (const auto& info) { return std::string (info.param); });

TEST (Vst3Factory, RegistersComponentAndControllerWithDerivedClassIds)
{
    Vst3Factory factory (artefacts.getChildFile ("VST3/Glossolaria.vst3").getFullPathName().toStdString());
    EXPECT_EQ (factory.vendor, "Harrowgate Labs");
    EXPECT_EQ (factory.url, "https://harrowgate-labs.example");
    EXPECT_EQ (factory.email, "support@harrowgate-labs.example");
    EXPECT_EQ (factory.flags & 16, 16);
    ASSERT_EQ (factory.classes.size(), 2u);
    EXPECT_EQ (factory.classes[0].category, "Audio Module Class");
    EXPECT_EQ (factory.classes[1].category, "Component Controller Class");
    EXPECT_EQ (factory.classes[0].name, "Glossolaria");
    EXPECT_EQ (hexOf (factory.classes[0].classId.data(), 16), componentClassId);
    EXPECT_EQ (hexOf (factory.classes[1].classId.data(), 16), controllerClassId);
}

namespace
{
std::unique_ptr<juce::AudioPluginInstance> makeVst3Instance()
{
    juce::String error;
    return loadPlugin ("VST3", 44100.0, 512, error);
}

/** The component state the VST3 host holds for the plug-in. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState, container;
    instance.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            container.fromBase64Encoding (component->getAllSubText());
    return container;
}

/** Hands the plug-in a component state as a VST3 host restoring a project would. */
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& container)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (container.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock bigEndianWords (std::initializer_list<juce::uint32> words, int zeroBytesAfter = 0)
{
    juce::MemoryOutputStream out;
    for (auto word : words)
        out.writeIntBigEndian ((int) word);
    for (int i = 0; i < zeroBytesAfter; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

// Hosts that stored automation against the indices must find the parameters there.
TEST (Vst3Parameters, IdsAreTheIndicesAndKindsAreDeclared)
{
    auto instance = makeVst3Instance();
    ASSERT_NE (instance, nullptr);
    const auto parameters = ownParameters (*instance);
    ASSERT_EQ (parameters.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (i)) << expectedParameters[i].name;
    }
    EXPECT_FALSE (parameters[2]->isAutomatable());
    EXPECT_TRUE (parameters[3]->isAutomatable());
    EXPECT_EQ (parameters[3]->getNumSteps(), 2);
}

// A damaged project must not crash the host inside the wrapper's reading of the container.
TEST (Vst3State, DamagedContainersAreRefusedAndChangeNothing)
{
    auto instance = makeVst3Instance();
    ASSERT_NE (instance, nullptr);
    const auto before = componentState (*instance);
    ASSERT_GT (before.getSize(), 176u);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "VstW header length beyond the data", bigEndianWords ({ 0x56737457, 0x7ffffff0, 1, 0 }, 40) },
        { "cut inside the CcnK header", bigEndianWords ({ 0x56737457, 8, 1, 0, 0x43636e4b, 0x100, 0x46424368 }) },
        { "CcnK alone, cut", bigEndianWords ({ 0x43636e4b, 0x100 }, 12) },
        { "chunk size beyond the data", [&before] {
              juce::MemoryBlock cut (before);
              cut.setSize (180);
              return cut; }() },
        { "preset whose chunk list lies outside", [] {
              juce::MemoryBlock preset ("VST3", 4);
              preset.setSize (48, true);
              preset[40] = (char) 0xf0; preset[43] = (char) 0x7f;
              return preset; }() },
    };
    for (const auto& [name, container] : cases)
    {
        SCOPED_TRACE (name);
        restoreComponentState (*instance, container);
        EXPECT_EQ (componentState (*instance), before);
    }
}

TEST (Vst3State, IsTheBankChunkContainerAroundTheBlob)
{
    auto instance = makeVst3Instance();
    ASSERT_NE (instance, nullptr);
    const auto container = componentState (*instance);

    const auto* bytes = static_cast<const char*> (container.getData());
    const auto size = (int) container.getSize();
    ASSERT_GT (size, 176);
    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    EXPECT_EQ (juce::String (bytes + 16, 4), "CcnK");
    EXPECT_EQ (juce::String (bytes + 24, 4), "FBCh");
    EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 20), size - 24);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 32), pluginCode);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 36), 0x10002u);
    EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 172), size - 176);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 176), 0x21324356u);
    EXPECT_EQ (juce::String (bytes + 184, size - 185),
               R"(<Glossolaria SamplePitch="440" FrequencyResolution="40" LastSamplePath="" Reverse="0"/>)");
}

namespace
{
// A 220 Hz tone with harmonics of amplitude 0.4, 0.2 and 0.1.
// Named per format: CTest runs the formats' tests in parallel.
juce::File writeHarmonicTone (const juce::String& format)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("glossolaria host tone " + format + ".wav");
    const double rate = 44100.0;
    juce::AudioBuffer<float> tone (1, 44100);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const double t = i / rate, w = juce::MathConstants<double>::twoPi * 220.0 * t;
        tone.setSample (0, i, (float) (0.4 * std::cos (w) + 0.2 * std::cos (2.0 * w) + 0.1 * std::cos (3.0 * w)));
    }
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

double amplitudeAt (const juce::AudioBuffer<float>& buffer, double frequency, double rate)
{
    std::complex<double> sum;
    const int n = buffer.getNumSamples();
    for (int i = 0; i < n; ++i)
        sum += (double) buffer.getSample (0, i) * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);
    return 2.0 * std::abs (sum) / n;
}
} // namespace

class RestoredSample : public ::testing::TestWithParam<const char*>
{
};

TEST_P (RestoredSample, PlaysTheAnalysedPartialsTransposedByTheNote)
{
    const auto tone = writeHarmonicTone (GetParam());
    juce::String error;
    const double rate = 48000.0;
    auto instance = loadPlugin (GetParam(), rate, 480, error);
    ASSERT_NE (instance, nullptr) << error;

    restorePluginBlob (*instance, GetParam(), sampleStateBlob (tone));
    const auto output = renderNote (*instance, rate, 480, 24000);

    // Skip the onset, then look for the harmonics an octave up (note 69 = 440 Hz on a 220 Hz sample).
    juce::AudioBuffer<float> steady (2, 19200);
    steady.copyFrom (0, 0, output, 0, 2400, 19200);
    EXPECT_NEAR (amplitudeAt (steady, 440.0, rate), 0.4, 0.04);
    EXPECT_NEAR (amplitudeAt (steady, 880.0, rate), 0.2, 0.02);
    EXPECT_NEAR (amplitudeAt (steady, 1320.0, rate), 0.1, 0.01);
    EXPECT_LT (amplitudeAt (steady, 220.0, rate), 0.004);
    EXPECT_LT (amplitudeAt (steady, 660.0, rate), 0.004);
    tone.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, RestoredSample, ::testing::Values ("VST3", "LV2", "VST"),
                          [] (const auto& info) { return std::string (info.param); });

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
