// What hosts see of the parameters: names, scaled values, texts, defaults, programs.
#include "plugin/GlossolariaAudioProcessor.h"
#include "plugin/HostParameter.h"
#include "parameters/Parameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Position of a value on a logarithmic scale: 0 at the minimum, 1 at the maximum. For 440 Hz in 50
// to 10000 Hz it is ln 8.8 / ln 200, about 0.41046.
double scaled (double value, double minimum, double maximum)
{
    return std::log (value / minimum) / std::log (maximum / minimum);
}

// The index must be valid: JUCE's array answers a bad one with a null pointer, which is
// dereferenced here.
juce::AudioProcessorParameter& hostParameter (juce::AudioProcessor& processor, int index)
{
    return *processor.getParameters()[index];
}

void runOneBlock (juce::AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (HostBridge, FourParametersInOrderWithRealDefaults)
{
    GlossolariaAudioProcessor processor;
    // Stops the test here on a wrong count, because the loop below dereferences four parameters.
    ASSERT_EQ (processor.getParameters().size(), 4);
    const struct
    {
        const char* name;
        double scaledDefault;
        const char* text;
    } expected[] = {
        { "Sample Pitch", scaled (440.0, 50.0, 10000.0), "440.0 Hz" },
        { "Frequency Resolution", scaled (40.0, 30.0, 10000.0), "40.0 Hz" },
        { "Last Sample Path", 0.0, "" },
        { "Reverse", 0.0, "Disabled" },
    };
    for (int i = 0; i < 4; ++i)
    {
        auto& parameter = hostParameter (processor, i);
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (parameter.getName (100), expected[i].name);
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), (float) expected[i].scaledDefault);
        EXPECT_FLOAT_EQ (parameter.getValue(), (float) expected[i].scaledDefault);
        EXPECT_EQ (parameter.getCurrentValueAsText(), expected[i].text);
    }
    // A literal number, so that a mistake in scaled() cannot cancel out on both sides of the
    // comparison.
    EXPECT_NEAR (hostParameter (processor, 0).getDefaultValue(), 0.41046, 5.0e-6);
    // Hosts pass the longest name they can show, and the name is cut to that many characters.
    EXPECT_EQ (hostParameter (processor, 0).getName (8), "Sample P");
    EXPECT_EQ (processor.getName(), "Glossolaria");
}

TEST (HostBridge, FrequencyTextsFollowTheScaledValue)
{
    GlossolariaAudioProcessor processor;
    // The unit is chosen before rounding: 999.96 still reads "1000.0 Hz", while 1000.5 is already
    // "1.0 kHz".
    const struct
    {
        int index;
        double value;
        const char* text;
    } cases[] = {
        { 0, 707.10678, "707.1 Hz" }, { 0, 50.0, "50.0 Hz" },     { 0, 999.96, "1000.0 Hz" }, { 0, 1000.5, "1.0 kHz" },
        { 0, 1500.0, "1.5 kHz" },     { 0, 10000.0, "10.0 kHz" }, { 1, 30.0, "30.0 Hz" },     { 1, 261.63, "261.6 Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& parameter = hostParameter (processor, c.index);
        const double minimum = c.index == 0 ? 50.0 : 30.0;
        const double s = scaled (c.value, minimum, 10000.0);
        parameter.setValue ((float) s);
        // The position passes through a float, off by up to 3e-8 between 0.5 and 1. The scale
        // multiplies that by ln 200, about 5.3, giving a relative error near 1.6e-7, within the
        // tolerance.
        EXPECT_NEAR (processor.getParameterSet().get ((size_t) c.index)->getValue(), c.value, c.value * 1.0e-6);
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.text);
        EXPECT_EQ (parameter.getText ((float) s, 100), c.text);
        // The text has lost digits, so the way back is less exact. "1.0 kHz" stands for 1000.5 Hz
        // here and returns a position about 0.0001 too low.
        EXPECT_NEAR (parameter.getValueForText (c.text), s, 1.0e-3);
    }
    EXPECT_EQ (hostParameter (processor, 3).getText (1.0f, 100), "Enabled");
    EXPECT_EQ (hostParameter (processor, 3).getValueForText ("Enabled"), 1.0f);
}

TEST (HostBridge, ChangesApplyAtOnceWithoutAudioAndAtTheNextBlockWithIt)
{
    GlossolariaAudioProcessor processor;
    auto& resolution = hostParameter (processor, 1);
    // Not prepared yet, so no block would come to pick up the change and it has to apply directly.
    resolution.setValue (0.5f);
    EXPECT_FLOAT_EQ (resolution.getValue(), 0.5f);

    processor.prepareToPlay (48000.0, 64);
    resolution.setValue (0.25f);
    // Between prepareToPlay and releaseResources a host's change waits for the next block, and
    // until then the old value is reported.
    EXPECT_FLOAT_EQ (resolution.getValue(), 0.5f);
    runOneBlock (processor);
    EXPECT_FLOAT_EQ (resolution.getValue(), 0.25f);

    // A restored state applies at once even while audio runs.
    GlossolariaAudioProcessor other;
    juce::MemoryBlock state;
    // This processor was never changed, so its state holds the default resolution of 40 Hz, which
    // must replace the 0.25 set above.
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (resolution.getValue(), (float) scaled (40.0, 30.0, 10000.0));

    // After this no further block is expected, so changes apply directly again.
    processor.releaseResources();
    resolution.setValue (0.75f);
    EXPECT_FLOAT_EQ (resolution.getValue(), 0.75f);
}

TEST (HostBridge, EchoedValueKeepsTheExactStoredValue)
{
    GlossolariaAudioProcessor processor;
    auto& pitch = hostParameter (processor, 0);
    // Hosts often send back the value they have just read. As a float it can be up to about
    // 0.00003 Hz off when converted to a frequency, so the exact comparison with 440 holds only if
    // an echo leaves the stored double alone.
    pitch.setValue (pitch.getValue());
    EXPECT_EQ (processor.getParameterSet().get (size_t (0))->getValue(), 440.0);
}

TEST (HostBridge, TextParameterHasNoScaleAndIgnoresHostValues)
{
    GlossolariaAudioProcessor processor;
    const std::string path = "/tmp/a.wav";
    // The path is set through the parameter set, as bytes with a length that leaves out the
    // terminating zero.
    processor.getParameterSet().setData (size_t (2), path.data(), path.size(), nullptr);
    auto& parameter = hostParameter (processor, 2);
    EXPECT_EQ (parameter.getValue(), 0.0f);
    parameter.setValue (0.8f);
    EXPECT_EQ (parameter.getValue(), 0.0f);
    EXPECT_EQ (parameter.getCurrentValueAsText(), "/tmp/a.wav");
}

// JUCE has deprecated the access by index, so the warning is silenced for this one test.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
TEST (HostBridge, BadIndexAnswersNeutrally)
{
    GlossolariaAudioProcessor processor;
    juce::AudioProcessor& host = processor;
    // The nearest bad index on either side of 0 to 3, and one far outside.
    for (int index : { -1, 4, 1000 })
    {
        EXPECT_EQ (host.getParameter (index), 0.0f);
        EXPECT_EQ (host.getParameterText (index), juce::String());
        EXPECT_EQ (host.getParameterName (index), juce::String());
        host.setParameter (index, 0.3f);
    }
    juce::MemoryBlock before, after;
    // A fresh processor's state is the reference: if one of the setParameter calls above had
    // changed a parameter, the two states would differ.
    GlossolariaAudioProcessor().getStateInformation (before);
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

TEST (HostBridge, NoProgramsAndFixedAnswers)
{
    GlossolariaAudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    // Selecting a program has no effect, since there are none; the current one stays 0.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Editor, IsAFixedThreeHundredPixelSquare)
{
    // JUCE's GUI must be running before the editor is created and until it is gone. Locals are
    // destroyed in reverse order, so the editor goes first, then its processor, then the GUI.
    juce::ScopedJuceInitialiser_GUI gui;
    GlossolariaAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 300);
}

// Hosts and their automation send anything: positions outside 0..1 are clamped, as a knob
// would be; NaN and infinities, from a position or from a text, leave the value as it was.
TEST (HostBridge, OutOfRangeHostValuesAreClampedAndNonFiniteOnesRefused)
{
    GlossolariaAudioProcessor processor;
    auto& pitch = hostParameter (processor, 0);
    auto& reverse = hostParameter (processor, 3);
    // Refers to the parameter in the processor's own set, so each check reads the unscaled double
    // and not the float that hosts see.
    const auto& stored = *processor.getParameterSet().get (size_t (0));

    const float infinity = std::numeric_limits<float>::infinity();
    for (const float bad : { std::nanf (""), infinity, -infinity })
    {
        pitch.setValue (bad);
        reverse.setValue (bad);
        EXPECT_EQ (stored.getValue(), 440.0) << bad;
        EXPECT_EQ (reverse.getValue(), 0.0f) << bad;
    }
    for (const char* text : { "nan", "inf Hz", "-inf" })
    {
        // Takes the path of a value typed into a host: the text becomes a position, which is then
        // set. The pair together must leave 440 Hz in place.
        pitch.setValue (pitch.getValueForText (text));
        EXPECT_EQ (stored.getValue(), 440.0) << text;
    }

    pitch.setValue (1.7f);
    EXPECT_NEAR (stored.getValue(), 10000.0, 1e-9);
    pitch.setValue (-3.0f);
    EXPECT_NEAR (stored.getValue(), 50.0, 1e-9);
    // Above the 10 kHz maximum, so the text is clamped to exactly 1 before it is ever set.
    EXPECT_EQ (pitch.getValueForText ("20 kHz"), 1.0f);
}

TEST (HostBridge, ReverseIsASwitchAndThePathIsNotAutomatable)
{
    GlossolariaAudioProcessor processor;
    for (int index : { 0, 1, 3 })
        EXPECT_TRUE (hostParameter (processor, index).isAutomatable()) << index;
    EXPECT_FALSE (hostParameter (processor, 2).isAutomatable());

    auto& reverse = hostParameter (processor, 3);
    EXPECT_TRUE (reverse.isBoolean());
    EXPECT_TRUE (reverse.isDiscrete());
    // Two steps, off and on, so that hosts can show a switch instead of a slider.
    EXPECT_EQ (reverse.getNumSteps(), 2);
    EXPECT_FALSE (hostParameter (processor, 0).isDiscrete());
    EXPECT_EQ (reverse.getName (64), "Reverse");
}

// LV2 hosts show parameters in their own units: the range turns a host position into Hz on the
// frequencies' logarithmic scale, and Reverse into 0 or 1.
TEST (HostBridge, RangesAreInTheParametersOwnUnits)
{
    GlossolariaAudioProcessor processor;
    const struct
    {
        int index;
        float minimum, maximum, defaultValue;
        bool frequency;
    } cases[] = {
        { 0, 50.0f, 10000.0f, 440.0f, true },
        { 1, 30.0f, 10000.0f, 40.0f, true },
        { 3, 0.0f, 1.0f, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto* parameter = dynamic_cast<HostParameter*> (&hostParameter (processor, c.index));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getNormalisableRange().start, c.minimum);
        EXPECT_EQ (parameter->getNormalisableRange().end, c.maximum);
        // The tolerance is relative to the default. For Reverse it is 0, so its default must come
        // back exactly.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), c.defaultValue, c.defaultValue * 1.0e-5f);
        EXPECT_EQ (parameter->isFrequency(), c.frequency);
    }

    auto& pitch = dynamic_cast<HostParameter&> (hostParameter (processor, 0));
    // The middle of a logarithmic scale is the geometric mean of its ends: sqrt (50 * 10000),
    // about 707.1 Hz, not 5025 Hz.
    EXPECT_NEAR (pitch.convertFrom0to1 (0.5f), std::sqrt (50.0 * 10000.0), 0.01);
    EXPECT_NEAR (pitch.convertTo0to1 (261.63f), scaled (261.63, 50.0, 10000.0), 1.0e-6);
    EXPECT_EQ (pitch.convertTo0to1 (20000.0f), 1.0f);
    auto& reverse = dynamic_cast<HostParameter&> (hostParameter (processor, 3));
    // Positions between the ends snap to one of the two states: 0.7 to on, 0.2 to off.
    EXPECT_EQ (reverse.convertFrom0to1 (0.7f), 1.0f);
    EXPECT_EQ (reverse.convertFrom0to1 (0.2f), 0.0f);
}

// LV2 hosts read and set the sample's path as text; the numbers have none.
TEST (HostBridge, ThePathIsReadAndSetAsText)
{
    GlossolariaAudioProcessor processor;
    auto& path = dynamic_cast<HostParameter&> (hostParameter (processor, 2));
    EXPECT_TRUE (path.holdsText());
    for (int index : { 0, 1, 3 })
        EXPECT_FALSE (dynamic_cast<HostParameter&> (hostParameter (processor, index)).holdsText()) << index;

    // The bytes c3 a9 are one accented letter in UTF-8, so fromUTF8 is needed: a plain
    // juce::String from a char pointer expects ASCII. A hex escape runs on through any hex digits
    // after it; the t and the space end these.
    const auto chosen = juce::String::fromUTF8 ("/samples/\xc3\xa9t\xc3\xa9 & 1.wav");
    path.setTextValue (chosen);
    EXPECT_EQ (path.getTextValue(), chosen);
    // The parameter set must hold the same UTF-8 bytes, with the accents, the spaces and the
    // ampersand unchanged.
    EXPECT_EQ (processor.getParameterSet().get (size_t (2))->getDisplayText(), chosen.toStdString());
}
