// The LV2 build as a plain LV2 host drives it: the sample's path is a file property the host sets
// with patch:Set and reads with patch:Get, announced again after a restore; the numbers are control
// ports, and a restored state stands until the host moves a control.
#include "HostedState.h"
#include "Lv2Instance.h"

#include <gtest/gtest.h>

namespace
{
const juce::File bundle = juce::File (GLOSSOLARIA_ARTEFACTS).getChildFile ("LV2/Glossolaria.lv2");
const juce::String uri (GLOSSOLARIA_LV2_URI);
const juce::String pathProperty = uri + ":LastSamplePath";

// Skips the 8 bytes before the XML and the one after it, as HostedTones::valuesOf does, but does
// not check the leading number. Returns null for a blob under 9 bytes or text that does not parse.
std::unique_ptr<juce::XmlElement> stateOf (Lv2Instance& plugin)
{
    const auto blob = plugin.saveBlob();
    if (blob.getSize() < 9)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
}

juce::MemoryBlock stateWith (double pitch, const juce::String& path)
{
    juce::XmlElement state ("Glossolaria");
    state.setAttribute ("SamplePitch", juce::String (pitch));
    state.setAttribute ("FrequencyResolution", "40");
    state.setAttribute ("LastSamplePath", path);
    state.setAttribute ("Reverse", "0");
    return hostedstate::blobOf (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

class Lv2Property : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // plug-in without checking it again.
    void SetUp() override { ASSERT_TRUE (plugin.isValid()); }

    Lv2Instance plugin { bundle, uri };
};
} // namespace

TEST_F (Lv2Property, HostSetsThePathThroughTheWorkerAndReadsItBack)
{
    // The accented letters take two bytes each in UTF-8, and the ampersand and angle brackets need
    // escaping in XML, so a slip in either encoding changes the path.
    const auto chosen = juce::String::fromUTF8 ("/samples/\xc3\xa9t\xc3\xa9 & <1>.wav");
    plugin.runSettingPath (pathProperty, chosen);
    // Exactly one job must be waiting: the path goes through the worker, which runs only when the
    // test calls it.
    ASSERT_EQ (plugin.performWork(), 1);
    plugin.run();
    auto state = stateOf (plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("LastSamplePath"), chosen);

    plugin.runAskingForProperties();
    EXPECT_EQ (plugin.announcedPaths (pathProperty), juce::StringArray (chosen));
    // A further block without a request must carry no announcement, which shows that the plug-in
    // does not repeat it.
    plugin.run();
    EXPECT_TRUE (plugin.announcedPaths (pathProperty).isEmpty());
}

TEST_F (Lv2Property, RestoredPathIsAnnounced)
{
    const auto tone = hostedstate::writeHarmonicTone();
    plugin.restoreBlob (stateWith (220.0, tone.getFullPathName()));
    plugin.run();
    EXPECT_EQ (plugin.announcedPaths (pathProperty), juce::StringArray (tone.getFullPathName()));
    tone.deleteFile();
}

TEST_F (Lv2Property, RestoredValuesStandUntilTheHostMovesAControl)
{
    auto* pitch = plugin.control ("SamplePitch");
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (*pitch, 440.0f);

    plugin.restoreBlob (stateWith (220.0, {}));
    plugin.run();
    // The control port still holds 440 here, so the plug-in must not take an unmoved control for a
    // change by the host.
    EXPECT_EQ (stateOf (plugin)->getDoubleAttribute ("SamplePitch"), 220.0);

    *pitch = 300.0f;
    plugin.run();
    // The port carries a float, so the value is compared with a small tolerance.
    EXPECT_NEAR (stateOf (plugin)->getDoubleAttribute ("SamplePitch"), 300.0, 1.0e-3);

    plugin.restoreBlob (stateWith (261.5, {}));
    plugin.run();
    // The second block gives the port's unchanged 300 another chance to overwrite the restored
    // 261.5.
    plugin.run();
    EXPECT_EQ (stateOf (plugin)->getDoubleAttribute ("SamplePitch"), 261.5);
}
