#pragma once

#include "ObserverList.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace veldrin
{

class ParameterObserver;

/** A named value with a range, a default, a mapping to and from the host's 0..1 scale, a
    display text and a list of observers. Passive: changes are requested through a parameter set. */
class Parameter
{
public:
    /** What a value is, which decides how a saved state keeps it. */
    enum class ValueForm
    {
        none,
        number,
        wholeNumber,
        text,
        bytes
    };

    /** Creates a parameter whose value starts at defaultValue. */
    Parameter (const std::string& name, double minValue, double maxValue, double defaultValue);
    virtual ~Parameter();
    Parameter (const Parameter&) = delete;
    Parameter& operator= (const Parameter&) = delete;

    /** The value as the user reads it. */
    virtual std::string getDisplayText() const = 0;
    /** The value on the host's 0..1 scale. */
    virtual double getScaledValue() const = 0;
    /** The current value. */
    virtual double getValue() const;
    /** Stores v unless it equals the current value or is not finite, then runs onValueChanged. */
    virtual void setValue (double v);
    /** Sets the value from the host's 0..1 scale, without clamping. */
    virtual void setScaledValue (double scaledValue) = 0;
    /** The lower bound given at construction. */
    virtual double getMinValue() const;
    /** The upper bound given at construction. */
    virtual double getMaxValue() const;
    /** The default given at construction. */
    virtual double getDefaultValue() const;
    /** Decimals used by display texts that format numbers; 1 unless changed. */
    virtual int getDisplayPrecision() const;
    /** Sets the decimals used by display texts. */
    virtual void setDisplayPrecision (int precision);
    /** The unit text; empty unless changed. */
    virtual const std::string& getUnit() const;
    /** Sets the unit text; call it before the parameter is shared between threads. */
    virtual void setUnit (const std::string& newUnit);
    /** Appends an observer; not from inside a notification of this parameter. */
    virtual void addObserver (ParameterObserver* observer);
    /** The observer at index, or null when index is not below getNumObservers(). */
    virtual ParameterObserver* getObserver (size_t index) const;
    /** Number of registered observers. */
    virtual size_t getNumObservers() const;
    /** Removes every entry equal to observer; once it returns the observer is not called any more.
        Not from inside a notification of this parameter. */
    virtual void removeObserver (ParameterObserver* observer);

    /** What the value is; a number unless the kind says otherwise. */
    virtual ValueForm getValueForm() const;
    /** The payload of a kind whose value is text or bytes; empty for the others. */
    virtual std::string getBytes() const;
    /** True for a two-state switch. */
    virtual bool isSwitch() const;
    /** True when the 0..1 scale is logarithmic in the value, as for a frequency. */
    virtual bool isLogarithmic() const;
    /** The position of a value on the host's 0..1 scale; 0 for kinds whose values hosts do not place. */
    virtual double scaledFor (double value) const;
    /** The value at a position on the host's 0..1 scale; the current value for kinds whose values hosts do not place. */
    virtual double valueFor (double scaledValue) const;
    /** The display text a value would have; the current text for kinds whose values hosts do not place. */
    virtual std::string formatValue (double value) const;

    /** The name given at construction. */
    const std::string& getName() const;
    /** The name reduced to its ASCII letters and digits. */
    std::string getSafeName() const;
    /** Tells the observers of the given priority, except sender, that this parameter changed. */
    void notifyObservers (bool realtimePriority, const ParameterObserver* sender) const;

    /** name reduced to its ASCII letters and digits, in their order, case kept. */
    static std::string makeSafeName (const std::string& name);

protected:
    /** Runs after a setter stored a new value. */
    virtual void onValueChanged();

private:
    const std::string name;
    std::string unit;
    const double minValue;
    const double maxValue;
    const double defaultValue;
    std::atomic<double> value;
    std::atomic<int> displayPrecision { 1 };
    ObserverList observers;
};

} // namespace veldrin
