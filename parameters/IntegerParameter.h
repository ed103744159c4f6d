#pragma once

#include "Parameter.h"

namespace veldrin
{

/** A whole number, scaled linearly between its bounds. No part of the instrument creates one. */
class IntegerParameter : public Parameter
{
public:
    /** Creates an integer parameter; the default should be whole. */
    IntegerParameter (const std::string& name, double minValue, double maxValue, double defaultValue);

    /** The value without decimals. */
    std::string getDisplayText() const override;
    /** (v - min) / (max - min), or 0 for an empty range. */
    double getScaledValue() const override;
    /** Stores v rounded to the nearest whole number. */
    void setValue (double v) override;
    /** Sets min + s * (max - min), rounded. */
    void setScaledValue (double scaledValue) override;
    /** A whole number. */
    ValueForm getValueForm() const override;
};

} // namespace veldrin
