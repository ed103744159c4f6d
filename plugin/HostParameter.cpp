#include "HostParameter.h"

#include "analysis/Utf8Text.h"
#include "parameters/BooleanParameter.h"
#include "parameters/DataParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"
#include "parameters/VoidParameter.h"

#include <cmath>

HostParameter::HostParameter (veldrin::ConcurrentParameterSet& owner, size_t position)
    : juce::RangedAudioParameter (juce::ParameterID (owner.get (position)->getSafeName(), 1),
                                  utf8Text (owner.get (position)->getName())),
      set (owner),
      index (position),
      parameter (*owner.get (position)),
      range (makeRange())
{
}

bool HostParameter::isFrequency() const
{
    return dynamic_cast<const veldrin::FrequencyParameter*> (&parameter) != nullptr;
}

bool HostParameter::holdsText() const
{
    return dynamic_cast<const veldrin::StringParameter*> (&parameter) != nullptr;
}

juce::String HostParameter::getTextValue() const
{
    return holdsText() ? utf8Text (parameter.getDisplayText()) : juce::String();
}

void HostParameter::setTextValue (const juce::String& text)
{
    if (holdsText())
        set.setData (index, text.toRawUTF8(), text.getNumBytesAsUTF8(), nullptr);
}

float HostParameter::getValue() const
{
    return (float) parameter.getScaledValue();
}

// Out-of-range positions are clamped, non-finite ones refused; an echo of the value the host
// read is recognised when applied, after any change still waiting before it.
void HostParameter::setValue (float newScaledValue)
{
    if (std::isfinite (newScaledValue))
        set.setScaledFromHost (index, (double) juce::jlimit (0.0f, 1.0f, newScaledValue));
}

float HostParameter::getDefaultValue() const
{
    return (float) scaledForValue (parameter.getDefaultValue()).value_or (0.0);
}

juce::String HostParameter::getName (int maximumLength) const
{
    return utf8Text (parameter.getName()).substring (0, maximumLength);
}

juce::String HostParameter::getLabel() const
{
    return utf8Text (parameter.getUnit());
}

juce::String HostParameter::getText (float scaledValue, int maximumLength) const
{
    juce::String text;
    if (scaledValue == getValue())
        text = utf8Text (parameter.getDisplayText());
    else if (auto* frequency = dynamic_cast<const veldrin::FrequencyParameter*> (&parameter))
        text = utf8Text (frequency->formatValue (frequency->frequencyFor (scaledValue)));
    else if (isSwitch())
        text = scaledValue > 0.5f ? "Enabled" : "Disabled";
    else
        text = utf8Text (parameter.getDisplayText());
    return text.substring (0, maximumLength);
}

float HostParameter::getValueForText (const juce::String& text) const
{
    if (isSwitch())
        return text.trim().equalsIgnoreCase ("Enabled") || text.getDoubleValue() > 0.5 ? 1.0f : 0.0f;

    double value = text.getDoubleValue();
    if (text.containsIgnoreCase ("khz"))
        value *= 1000.0;
    const auto scaled = (float) scaledForValue (value).value_or (0.0);
    return std::isfinite (scaled) ? juce::jlimit (0.0f, 1.0f, scaled) : getValue();
}

bool HostParameter::isMetaParameter() const
{
    return dynamic_cast<const veldrin::VoidParameter*> (&parameter) == nullptr;
}

bool HostParameter::isAutomatable() const
{
    return dynamic_cast<const veldrin::DataParameter*> (&parameter) == nullptr;
}

bool HostParameter::isDiscrete() const
{
    return isSwitch();
}

bool HostParameter::isBoolean() const
{
    return isSwitch();
}

int HostParameter::getNumSteps() const
{
    return isSwitch() ? 2 : juce::AudioProcessorParameter::getNumSteps();
}

bool HostParameter::isSwitch() const
{
    return dynamic_cast<const veldrin::BooleanParameter*> (&parameter) != nullptr;
}

std::optional<double> HostParameter::scaledForValue (double value) const
{
    if (isSwitch())
        return value > 0.5 ? 1.0 : 0.0;
    if (auto* frequency = dynamic_cast<const veldrin::FrequencyParameter*> (&parameter))
        return frequency->scaledFor (value);
    return std::nullopt;
}

// A frequency keeps its logarithmic scale; a switch takes 0 or 1; a text has no unit to show.
juce::NormalisableRange<float> HostParameter::makeRange() const
{
    if (auto* frequency = dynamic_cast<const veldrin::FrequencyParameter*> (&parameter))
        return { (float) frequency->getMinValue(), (float) frequency->getMaxValue(),
                 [frequency] (float, float, float scaled) { return (float) frequency->frequencyFor (scaled); },
                 [frequency] (float, float, float value) { return (float) frequency->scaledFor (value); } };
    if (isSwitch())
        return { 0.0f, 1.0f, 1.0f };
    return { 0.0f, 1.0f };
}
