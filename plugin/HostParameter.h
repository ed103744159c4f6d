#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows one veldrin parameter to the host: its value is the parameter's scaled value,
    its text the parameter's display text, and host changes become requests to the set.
    A switch is a two-state parameter; a text is not automatable. */
class HostParameter : public juce::AudioProcessorParameterWithID
{
public:
    HostParameter (veldrin::ConcurrentParameterSet& set, size_t index);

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
    /** The scaled position of a value, or nothing for kinds without a scale. */
    std::optional<double> scaledForValue (double value) const;
    bool isSwitch() const;

    veldrin::ConcurrentParameterSet& set;
    const size_t index;
    veldrin::Parameter& parameter;
};
