// Loads the built plug-ins the way hosts do and checks what a host sees.
#include "ExpectedIdentity.h"
#include "HostedState.h"
#include "PluginFiles.h"
#include "PluginHost.h"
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
// What a host should show for an untouched parameter: its position on the host's 0..1 scale and
// its text.
struct DefaultParameter
{
    const char* name;
    double scaledDefault;
    const char* text;
};

// Maps a frequency to 0..1 by its logarithm, so equal ratios are equal distances: minimum gives 0
// and maximum gives 1. For 440 Hz in 50..10000 it is ln(8.8) / ln(200), about 0.410. All arguments
// must be positive, and the limits must differ.
double scaledFrequency (double value, double minimum, double maximum)
{
    return std::log (value / minimum) / std::log (maximum / minimum);
}

// The order is part of the expectation: tests compare row i with the host's parameter i.
const DefaultParameter expectedParameters[] = {
    { "Sample Pitch", scaledFrequency (440.0, 50.0, 10000.0), "440.0 Hz" },
    { "Frequency Resolution", scaledFrequency (40.0, 30.0, 10000.0), "40.0 Hz" },
    { "Last Sample Path", 0.0, "" },
    { "Reverse", 0.0, "Disabled" },
};

// Runs each test once per plug-in format. A failed assertion in SetUp skips the test body, so the
// bodies may use the description without checking it for null.
class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { ASSERT_NE (host.description(), nullptr); }

    std::unique_ptr<juce::AudioPluginInstance> instantiate() { return host.instantiate(); }

    PluginHost host { GetParam() };
};

juce::Array<juce::AudioProcessorParameter*> ownParameters (const juce::AudioPluginInstance& instance)
{
    return PluginHost::ownParameters (instance);
}

bool listsInPluginOrder (const juce::AudioPluginInstance& instance)
{
    return PluginHost::listedNames (instance) == juce::StringArray ("Sample Pitch", "Frequency Resolution", "Last Sample Path", "Reverse");
}

// Searches by displayed name, since positions differ between formats: LV2 leaves out the path,
// which moves Reverse from index 3 to 2. Returns null if no parameter has the name.
juce::AudioProcessorParameter* parameterNamed (const juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
}
} // namespace

TEST_P (HostedPlugin, DescribesTheInstrument)
{
    const auto& description = *host.description();
    EXPECT_EQ (description.name, "Glossolaria");
    EXPECT_EQ (description.manufacturerName, "Harrowgate Labs");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    // A VST2 plug-in's version is the decimal 102, which JUCE's host spells byte by byte.
    if (juce::String (GetParam()) == "VST")
        EXPECT_EQ (description.version, "0.1.0.2");
    else if (juce::String (GetParam()) != "LV2")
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
    // The count is asked of the host because it depends on the format. It must be asserted before
    // the loop below indexes the list.
    ASSERT_EQ (parameters.size(), host.ownParameterCount());
    // LV2 hosts get controls in the parameters' own units: see Lv2Parameters.
    if (juce::String (GetParam()) == "LV2")
        return;
    EXPECT_TRUE (listsInPluginOrder (*instance));
    // VST2 has no default values.
    const bool hasDefaults = juce::String (GetParam()) != "VST";
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].name);
        if (hasDefaults)
            EXPECT_NEAR (parameters[i]->getDefaultValue(), expectedParameters[i].scaledDefault, 1.0e-6);
        EXPECT_NEAR (parameters[i]->getValue(), expectedParameters[i].scaledDefault, 1.0e-6);
        EXPECT_EQ (parameters[i]->getCurrentValueAsText(), expectedParameters[i].text);
    }
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // JUCE's LV2 host builds a new instance from its control ports when playback is prepared,
    // dropping control changes it has not yet handed over: the host changes them while playing.
    source->prepareToPlay (44100.0, 512);
    // Half way is a different frequency per format: 50 * sqrt(200), about 707 Hz, on the
    // logarithmic scale, but 5025 Hz on LV2's linear one. The test therefore compares positions
    // and states, not Hz.
    parameterNamed (*source, "Sample Pitch")->setValueNotifyingHost (0.5f);
    parameterNamed (*source, "Reverse")->setValueNotifyingHost (1.0f);
    // Processing one block hands the changed controls over to the plug-in before its state is
    // read.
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
    // A new instance must save something else; otherwise the equality above would also hold if
    // restoring did nothing.
    instantiate()->getStateInformation (freshState);
    EXPECT_NE (freshState, state);

    // The host shows the restored values.
    EXPECT_NEAR (parameterNamed (*restored, "Sample Pitch")->getValue(), 0.5f, 1.0e-5);
    EXPECT_NEAR (parameterNamed (*restored, "Reverse")->getValue(), 1.0f, 1.0e-6);
    const auto fresh = instantiate();
    // The parameter that was never changed must still be at its default. A fresh instance supplies
    // that value because the default's position depends on the format's scale.
    EXPECT_NEAR (parameterNamed (*restored, "Frequency Resolution")->getValue(),
                 parameterNamed (*fresh, "Frequency Resolution")->getValue(), 1.0e-6);
}

// The longest path the plug-in keeps, of bytes that are not UTF-8, makes the longest state its
// writer can produce; every format's host must hand it back unchanged.
TEST_P (HostedPlugin, TheLargestStateRoundTripsThroughTheHost)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    juce::String path;
    // Each round adds one character, written as an eight-character XML reference, so the path
    // takes 32768 characters of the state's text.
    for (int i = 0; i < 4096; ++i)
        path << "&#56575;";
    const auto blob
        = hostedstate::blobOf (R"(<Glossolaria SamplePitch="440" FrequencyResolution="40" LastSamplePath=")" + path + R"(" Reverse="0"/>)");
    host.restoreBlob (*instance, blob);
    // The comparison is byte for byte, so a host or wrapper that rewrites, shortens or re-encodes
    // the path fails here.
    EXPECT_TRUE (host.pluginBlob (*instance) == blob);
}

TEST_P (HostedPlugin, NoteBeforeAnyAnalysisIsSilent)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 4; ++block)
    {
        // Refilled for every block, because processing replaces the buffer's contents with the
        // output.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (channel, i, 0.25f); // host input must not reach the output
        juce::MidiBuffer midi;
        // The note starts in the first block and is never released, so it is held through all
        // four. With no sample restored, the output must be exactly zero, not merely quiet.
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        instance->processBlock (buffer, midi);
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (buffer.getMagnitude (channel, 0, 512), 0.0f) << "block " << block;
    }
    instance->releaseResources();
}

// The format's name becomes the suffix of the test's name, so it may contain only characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });

#if JUCE_PLUGINHOST_LV2
// LV2 hosts show the frequencies in Hz with their real ranges and defaults, and Reverse as a
// toggle. The path is an LV2 file property, which JUCE's LV2 host does not list (see Lv2Property).
TEST (Lv2Parameters, AreControlsInTheirOwnUnits)
{
    PluginHost host ("LV2");
    auto instance = host.instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (PluginHost::listedNames (*instance), juce::StringArray ("Sample Pitch", "Frequency Resolution", "Reverse"));

    const struct
    {
        const char* name;
        float minimum, maximum, defaultValue;
    } frequencies[] = {
        { "Sample Pitch", 50.0f, 10000.0f, 440.0f },
        { "Frequency Resolution", 30.0f, 10000.0f, 40.0f },
    };
    for (const auto& expected : frequencies)
    {
        SCOPED_TRACE (expected.name);
        auto* parameter = parameterNamed (*instance, expected.name);
        ASSERT_NE (parameter, nullptr);
        // The texts at positions 0 and 1 reveal the ends of the range in Hz, which the host's 0..1
        // values alone would hide.
        EXPECT_FLOAT_EQ (parameter->getText (0.0f, 64).getFloatValue(), expected.minimum);
        EXPECT_FLOAT_EQ (parameter->getText (1.0f, 64).getFloatValue(), expected.maximum);
        EXPECT_FLOAT_EQ (parameter->getText (parameter->getDefaultValue(), 64).getFloatValue(), expected.defaultValue);
        EXPECT_FLOAT_EQ (parameter->getCurrentValueAsText().getFloatValue(), expected.defaultValue);
        EXPECT_FALSE (parameter->isDiscrete());
    }

    auto* reverse = parameterNamed (*instance, "Reverse");
    ASSERT_NE (reverse, nullptr);
    EXPECT_TRUE (reverse->isBoolean());
    EXPECT_EQ (reverse->getNumSteps(), 2);
    EXPECT_EQ (reverse->getValue(), 0.0f);
    EXPECT_EQ (parameterNamed (*instance, "Last Sample Path"), nullptr);
}
#endif

TEST (Vst3Factory, RegistersComponentAndControllerWithDerivedClassIds)
{
    for (const auto& binary : pluginfiles::vst3Binaries)
    {
        SCOPED_TRACE (binary);
        Vst3Factory factory (binary);
        EXPECT_EQ (factory.vendor, "Harrowgate Labs");
        EXPECT_EQ (factory.url, "https://harrowgate-labs.example");
        EXPECT_EQ (factory.email, "support@harrowgate-labs.example");
        // Only this one bit is required; other flags may be set as well.
        EXPECT_EQ (factory.flags & 16, 16);
        ASSERT_EQ (factory.classes.size(), 2u);
        // The order in the factory matters: the component comes first and the controller second,
        // and the IDs below are checked by the same positions.
        EXPECT_EQ (factory.classes[0].category, "Audio Module Class");
        EXPECT_EQ (factory.classes[1].category, "Component Controller Class");
        EXPECT_EQ (factory.classes[0].name, "Glossolaria");
        EXPECT_EQ (hexOf (factory.classes[0].classId.data(), 16), componentClassId);
        EXPECT_EQ (hexOf (factory.classes[1].classId.data(), 16), controllerClassId);
    }
}

namespace
{
// The host is a temporary that ends with this statement, so the returned instance outlives it.
std::unique_ptr<juce::AudioPluginInstance> makeVst3Instance()
{
    return PluginHost ("VST3").instantiate();
}

juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    return PluginHost::componentState (instance);
}

/** Hands the plug-in a component state as a VST3 host restoring a project would. */
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& container)
{
    // JUCE's VST3 host keeps its state as XML in binary form, with the component's bytes as Base64
    // text in an IComponent element. No controller element is added, so only the component's state
    // is supplied.
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (container.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// Builds container headers from words stored with the highest byte first, so 0x56737457 becomes
// the characters "VstW". The zero bytes stand in for reserved space or padding.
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
    // The IDs are the indices as decimal text, "0" to "3". Inserting or reordering a parameter
    // would change them and fail here.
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
    // The container's headers take 176 bytes, so a larger one certainly holds a blob, which the
    // cut to 180 bytes below relies on.
    ASSERT_GT (before.getSize(), 176u);

    // The first case claims a header of 0x7ffffff0 bytes in a container of 56. The second has a
    // valid 16-byte VstW header but only 12 bytes of the bank after it. The third starts directly
    // with the bank and stops after 20 bytes.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "VstW header length beyond the data", bigEndianWords ({ 0x56737457, 0x7ffffff0, 1, 0 }, 40) },
        { "cut inside the CcnK header", bigEndianWords ({ 0x56737457, 8, 1, 0, 0x43636e4b, 0x100, 0x46424368 }) },
        { "CcnK alone, cut", bigEndianWords ({ 0x43636e4b, 0x100 }, 12) },
        { "chunk size beyond the data",
          [&before]
          {
              juce::MemoryBlock cut (before);
              // Keeps all 176 header bytes and four bytes of the blob, while the size word at 172
              // still announces the whole blob.
              cut.setSize (180);
              return cut;
          }() },
        { "preset whose chunk list lies outside",
          []
          {
              // Bytes 40 to 43 become f0 00 00 7f, which read little-endian is the offset
              // 0x7f0000f0, far beyond the 48 bytes present. The other added bytes are zeroed, so
              // the case is the same on every run.
              juce::MemoryBlock preset ("VST3", 4);
              preset.setSize (48, true);
              preset[40] = (char) 0xf0;
              preset[43] = (char) 0x7f;
              return preset;
          }() },
    };
    // All cases go to the same instance, so each refusal has to leave it in its first state and
    // still able to answer the next.
    for (const auto& [name, container] : cases)
    {
        SCOPED_TRACE (name);
        restoreComponentState (*instance, container);
        EXPECT_EQ (componentState (*instance), before);
    }
}

// A damaged header length puts the bank at an odd offset: it is read all the same.
TEST (Vst3State, ABankAtAnOddOffsetIsRead)
{
    auto instance = makeVst3Instance();
    ASSERT_NE (instance, nullptr);
    const auto blob = hostedstate::blobOf (R"(<Glossolaria SamplePitch="261.63"/>)");
    juce::MemoryOutputStream container;
    // The header length counts from byte 8, so 9 instead of the usual 8 puts the bank at 17, and
    // one zero byte fills the gap. The bank's own length leaves out its first two words: five more
    // words, 128 reserved bytes and the size word make 20 + 128 + 4 = 152, plus the blob.
    container << bigEndianWords ({ 0x56737457, 9, 1, 0 }, 1)
              << bigEndianWords ({ 0x43636e4b, (juce::uint32) blob.getSize() + 152, 0x46424368, 2, pluginCode, 0x10002, 0 }, 128)
              << bigEndianWords ({ (juce::uint32) blob.getSize() }) << blob;
    restoreComponentState (*instance, container.getMemoryBlock());
    // The blob names only the pitch, and 261.63 Hz lies at about 0.312 on the logarithmic scale.
    // The default of 440 Hz would be at 0.410, so an ignored container fails.
    EXPECT_NEAR (ownParameters (*instance)[0]->getValue(), scaledFrequency (261.63, 50.0, 10000.0), 1.0e-6);
}

TEST (Vst3State, IsTheBankChunkContainerAroundTheBlob)
{
    auto instance = makeVst3Instance();
    ASSERT_NE (instance, nullptr);
    const auto container = componentState (*instance);

    const auto* bytes = static_cast<const char*> (container.getData());
    const auto size = (int) container.getSize();
    // Must be asserted first, since the checks below read at fixed offsets up to the start of the
    // blob.
    ASSERT_GT (size, 176);
    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    EXPECT_EQ (juce::String (bytes + 16, 4), "CcnK");
    EXPECT_EQ (juce::String (bytes + 24, 4), "FBCh");
    // The bank starts at 16, and its length leaves out its name and the length word itself: 16 + 8
    // = 24.
    EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 20), size - 24);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 32), pluginCode);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes + 36), 0x10002u);
    // The chunk's size word is the last of the headers and covers everything after byte 176.
    EXPECT_EQ ((int) juce::ByteOrder::bigEndianInt (bytes + 172), size - 176);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 176), 0x21324356u);
    // The blob is JUCE's binary form of XML: a marker word, a length word, the text and a closing
    // zero. The text thus starts at 176 + 8 = 184 and is 185 bytes shorter than the container. The
    // exact match also fixes the attributes' order and number format.
    EXPECT_EQ (juce::String (bytes + 184, size - 185),
               R"(<Glossolaria SamplePitch="440" FrequencyResolution="40" LastSamplePath="" Reverse="0"/>)");
}

namespace
{
// Correlates the first channel with a complex tone of the given frequency; the factor 2 / n turns
// the sum into the amplitude of a sine, whatever its phase. The buffer must not be empty. Results
// are exact for whole numbers of periods: in 19200 samples at 48 kHz, which is 0.4 s, 440 Hz makes
// 176, so the harmonics tested here don't leak into each other.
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
    // The tone is a real file that the state only names, so it has to exist until the plug-in has
    // read it during the restore.
    const auto tone = hostedstate::writeHarmonicTone();
    PluginHost host (GetParam());
    const double rate = 48000.0;
    auto instance = host.instantiate (rate, 480);
    ASSERT_NE (instance, nullptr);
    host.restoreBlob (*instance, hostedstate::sampleState (tone, 220.0, 176.0));

    instance->prepareToPlay (rate, 480);
    juce::AudioBuffer<float> output (2, 24000), block (2, 480);
    for (int start = 0; start < output.getNumSamples(); start += 480)
    {
        juce::MidiBuffer midi;
        // The note is already in the first block, so the test expects the analysis to have
        // finished by then.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 0);
        block.clear();
        instance->processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, 480);
    }
    instance->releaseResources();

    // Skip the onset, then look for the harmonics an octave up (note 69 = 440 Hz on a 220 Hz sample).
    juce::AudioBuffer<float> steady (2, 19200);
    // Leaves out the first 2400 samples, 50 ms, and ends at 21600, inside the 24000 that were
    // rendered. Only the first channel is copied, the one amplitudeAt reads.
    steady.copyFrom (0, 0, output, 0, 2400, 19200);
    EXPECT_NEAR (amplitudeAt (steady, 440.0, rate), 0.4, 0.04);
    EXPECT_NEAR (amplitudeAt (steady, 880.0, rate), 0.2, 0.02);
    EXPECT_NEAR (amplitudeAt (steady, 1320.0, rate), 0.1, 0.01);
    // 440 Hz is also the second harmonic of the untransposed sample, so finding it proves little
    // alone. The sample's own first and third harmonics, 220 and 660 Hz, must be missing, at under
    // a hundredth of the strongest partial.
    EXPECT_LT (amplitudeAt (steady, 220.0, rate), 0.004);
    EXPECT_LT (amplitudeAt (steady, 660.0, rate), 0.004);
    tone.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Formats, RestoredSample, ::testing::ValuesIn (PluginHost::formatNames()),
                          [] (const auto& info) { return std::string (info.param); });
