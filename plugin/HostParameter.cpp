/*
 * Adapts one entry of a parameter set to JUCE's host parameter interface. Reads go straight to the
 * parameter, while numeric and text changes go through the set by index. The host works with
 * scaled positions from 0 to 1, and scaledFor and valueFor convert between these and the
 * parameter's own units. The set and the parameter are held by reference, so both must outlive
 * this object.
 */
#include "HostParameter.h"

#include "instrument/Utf8Text.h"
#include "parameters/Parameter.h"

#include <cmath>

// The position must name an existing entry, since its pointer is dereferenced without a check. The
// range must stay declared after parameter: members initialise in declaration order, and makeRange
// reads parameter.
HostParameter::HostParameter (veldrin::ConcurrentParameterSet& owner, size_t position)
    : juce::RangedAudioParameter (juce::ParameterID (owner.get (position)->getSafeName(), 1), utf8Text (owner.get (position)->getName())),
      set (owner),
      index (position),
      parameter (*owner.get (position)),
      range (makeRange())
{
}

bool HostParameter::isFrequency() const
{
    return parameter.isLogarithmic();
}

bool HostParameter::holdsText() const
{
    return parameter.getValueForm() == veldrin::Parameter::ValueForm::text;
}

juce::String HostParameter::getTextValue() const
{
    return holdsText() ? utf8Text (parameter.getDisplayText()) : juce::String();
}

void HostParameter::setTextValue (const juce::String& text)
{
    // The byte count leaves out the terminating zero, so the zero does not become part of the
    // stored text.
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
    // The finite test has to come first: NaN fails both comparisons in jlimit and would pass
    // through unchanged.
    if (std::isfinite (newScaledValue))
        set.setScaledFromHost (index, (double) juce::jlimit (0.0f, 1.0f, newScaledValue));
}

float HostParameter::getDefaultValue() const
{
    return (float) parameter.scaledFor (parameter.getDefaultValue());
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
    // The current position shows the parameter's own display text; another position is converted
    // to its units and formatted without changing the parameter.
    const auto text = scaledValue == getValue() ? parameter.getDisplayText() : parameter.formatValue (parameter.valueFor (scaledValue));
    return utf8Text (text).substring (0, maximumLength);
}

float HostParameter::getValueForText (const juce::String& text) const
{
    if (parameter.isSwitch())
        return text.trim().equalsIgnoreCase ("Enabled") || text.getDoubleValue() > 0.5 ? 1.0f : 0.0f;

    // The number is read from the start of the text, so "2.5 kHz" gives 2.5, becomes 2500 and is
    // then scaled. Text without a number counts as 0.
    double value = text.getDoubleValue();
    if (text.containsIgnoreCase ("khz"))
        value *= 1000.0;
    // A result that is not finite falls back to the current position, so unusable input leaves the
    // value where it is.
    const auto scaled = (float) parameter.scaledFor (value);
    return std::isfinite (scaled) ? juce::jlimit (0.0f, 1.0f, scaled) : getValue();
}

bool HostParameter::isMetaParameter() const
{
    return parameter.getValueForm() != veldrin::Parameter::ValueForm::none;
}

// A payload (the sample's path) is no setting a host could automate.
bool HostParameter::isAutomatable() const
{
    const auto form = parameter.getValueForm();
    return form != veldrin::Parameter::ValueForm::text && form != veldrin::Parameter::ValueForm::bytes;
}

bool HostParameter::isDiscrete() const
{
    return parameter.isSwitch();
}

bool HostParameter::isBoolean() const
{
    return parameter.isSwitch();
}

int HostParameter::getNumSteps() const
{
    return parameter.isSwitch() ? 2 : juce::AudioProcessorParameter::getNumSteps();
}

// A frequency keeps its logarithmic scale; a switch takes 0 or 1; a text has no unit to show.
juce::NormalisableRange<float> HostParameter::makeRange() const
{
    const auto* kind = &parameter;
    // Both functions ignore the range's ends and ask the parameter, which keeps them in step with
    // getValue. They capture its address, so copies of the range must not outlive the parameter.
    if (kind->isLogarithmic())
        return { (float) kind->getMinValue(), (float) kind->getMaxValue(),
                 [kind] (float, float, float scaled) { return (float) kind->valueFor (scaled); },
                 [kind] (float, float, float value) { return (float) kind->scaledFor (value); } };
    if (kind->isSwitch())
        return { 0.0f, 1.0f, 1.0f };
    return { 0.0f, 1.0f };
}
