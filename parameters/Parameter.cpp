/*
 * Holds the numeric state and the fallback behaviour that parameter kinds override. setValue
 * filters, stores and calls onValueChanged but tells no observer; the code that applies a change
 * calls notifyObservers afterwards. Value and display precision are atomics, while the unit is a
 * plain string without a lock.
 */
#include "Parameter.h"

#include <cmath>

namespace veldrin
{

// The default becomes the first value directly, without the finite check in setValue and without a
// call to onValueChanged.
Parameter::Parameter (const std::string& parameterName, double minimum, double maximum, double defaultVal)
    : name (parameterName),
      minValue (minimum),
      maxValue (maximum),
      defaultValue (defaultVal),
      value (defaultVal)
{
}

Parameter::~Parameter() = default;

double Parameter::getValue() const
{
    return value.load();
}

// A NaN or an infinity would reach hosts as a broken position and texts such as "nan Hz".
void Parameter::setValue (double v)
{
    // Setting the current value again ends here, so onValueChanged does not run for it. The bounds
    // are not consulted: a finite value outside them is stored as it is.
    if (! std::isfinite (v) || v == value.load())
        return;
    // Stored before the hook runs, so an override of onValueChanged that calls getValue reads the
    // new value.
    value.store (v);
    onValueChanged();
}

double Parameter::getMinValue() const
{
    return minValue;
}

double Parameter::getMaxValue() const
{
    return maxValue;
}

double Parameter::getDefaultValue() const
{
    return defaultValue;
}

int Parameter::getDisplayPrecision() const
{
    return displayPrecision.load();
}

void Parameter::setDisplayPrecision (int precision)
{
    displayPrecision.store (precision);
}

const std::string& Parameter::getUnit() const
{
    return unit;
}

void Parameter::setUnit (const std::string& newUnit)
{
    unit = newUnit;
}

void Parameter::addObserver (ParameterObserver* observer)
{
    observers.add (observer);
}

ParameterObserver* Parameter::getObserver (size_t index) const
{
    return observers.get (index);
}

size_t Parameter::getNumObservers() const
{
    return observers.size();
}

void Parameter::removeObserver (ParameterObserver* observer)
{
    observers.remove (observer);
}

Parameter::ValueForm Parameter::getValueForm() const
{
    return ValueForm::number;
}

std::string Parameter::getBytes() const
{
    return {};
}

bool Parameter::isSwitch() const
{
    return false;
}

bool Parameter::isLogarithmic() const
{
    return false;
}

double Parameter::scaledFor (double) const
{
    return 0.0;
}

double Parameter::valueFor (double) const
{
    return getValue();
}

std::string Parameter::formatValue (double) const
{
    return getDisplayText();
}

const std::string& Parameter::getName() const
{
    return name;
}

std::string Parameter::getSafeName() const
{
    return makeSafeName (name);
}

void Parameter::notifyObservers (bool realtimePriority, const ParameterObserver* sender) const
{
    observers.notify (*this, realtimePriority, sender);
}

// "Sample Pitch" becomes "SamplePitch". Different names can give the same result, as "A B" and
// "AB" do, and a name without ASCII letters or digits gives an empty string.
std::string Parameter::makeSafeName (const std::string& text)
{
    std::string safe;
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            safe += c;
    return safe;
}

void Parameter::onValueChanged()
{
}

} // namespace veldrin
