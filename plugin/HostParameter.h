#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows one veldrin parameter to the host: its value is the parameter's scaled value,
    its text the parameter's display text, and host changes become requests to the set.
    A switch is a two-state parameter; a text is not automatable. The range maps the scaled
    value to the parameter's own units, for hosts that show those (LV2). */
class HostParameter : public juce::RangedAudioParameter
{
public:
    HostParameter (veldrin::ConcurrentParameterSet& set, size_t index);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    /** True for a frequency: Hz on a logarithmic scale. */
    bool isFrequency() const;

    /** True when the value is a text (the sample's path) rather than a number. */
    bool holdsText() const;
    /** The text of a text parameter; any thread but the audio thread. */
    juce::String getTextValue() const;
    /** Requests text as the value of a text parameter; nothing for numbers. Not on the audio thread. */
    void setTextValue (const juce::String& text);

    float getValue() const override;
    void setValue (float newScaledValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override;
    juce::String getText (float scaledValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isMetaParameter() const override;
    bool isAutomatable() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    int getNumSteps() const override;

private:
    juce::NormalisableRange<float> makeRange() const;

    veldrin::ConcurrentParameterSet& set;
    const size_t index;
    veldrin::Parameter& parameter;
    const juce::NormalisableRange<float> range;
};
