#pragma once

#include "Parameter.h"

namespace veldrin
{

/** A frequency in Hz, scaled logarithmically between its bounds. */
class FrequencyParameter : public Parameter
{
public:
    /** Creates a frequency parameter; both bounds must be positive. */
    FrequencyParameter (const std::string& name, double minValue, double maxValue, double defaultValue);

    /** The current value formatted by formatValue. */
    std::string getDisplayText() const override;
    /** (ln v - ln min) / (ln max - ln min). */
    double getScaledValue() const override;
    /** Sets exp (s * (ln max - ln min) + ln min); values outside 0..1 extrapolate, values that are
        not finite change nothing. */
    void setScaledValue (double scaledValue) override;

    /** True. */
    bool isLogarithmic() const override;
    /** The scaled position of a frequency on this parameter's logarithmic scale. */
    double scaledFor (double frequency) const override;
    /** The frequency at a scaled position; positions outside 0..1 extrapolate. */
    double valueFor (double scaledValue) const override;
    /** frequency as "x Hz", or "x kHz" from 1000 Hz on, with the display precision's decimals. */
    std::string formatValue (double frequency) const override;

private:
    const double logMin;
    const double logRange;
};

} // namespace veldrin
