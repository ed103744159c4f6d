#include "FrequencyParameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace veldrin
{

namespace
{
// Always a decimal point, whatever locale the host has set: texts are read back as numbers.
std::string formatFixed (double number, int decimals, const char* suffix)
{
    const int places = std::max (decimals, 0);
    std::string text (static_cast<size_t> (places) + 330, '\0'); // room for any double
    const auto end = std::to_chars (text.data(), text.data() + text.size(), number, std::chars_format::fixed, places).ptr;
    text.resize (static_cast<size_t> (end - text.data()));
    return text + suffix;
}
} // namespace

FrequencyParameter::FrequencyParameter (const std::string& name, double minimum, double maximum, double defaultVal)
    : Parameter (name, minimum, maximum, defaultVal),
      logMin (std::log (minimum)),
      logRange (std::log (maximum) - std::log (minimum))
{
}

std::string FrequencyParameter::getDisplayText() const
{
    return formatValue (getValue());
}

double FrequencyParameter::getScaledValue() const
{
    return scaledFor (getValue());
}

void FrequencyParameter::setScaledValue (double scaledValue)
{
    if (! std::isfinite (scaledValue))
        return; // -inf would map onto 0 Hz
    // Rounding in exp and log would miss the ends of the range, even leave it (1 → 10000.000000000009 Hz).
    const double frequency = scaledValue == 0.0 ? getMinValue() : scaledValue == 1.0 ? getMaxValue() : valueFor (scaledValue);
    const bool inUnitRange = scaledValue >= 0.0 && scaledValue <= 1.0;
    setValue (inUnitRange ? std::clamp (frequency, getMinValue(), getMaxValue()) : frequency);
}

bool FrequencyParameter::isLogarithmic() const
{
    return true;
}

double FrequencyParameter::scaledFor (double frequency) const
{
    return (std::log (frequency) - logMin) / logRange;
}

double FrequencyParameter::valueFor (double scaledValue) const
{
    return std::exp (logRange * scaledValue + logMin);
}

std::string FrequencyParameter::formatValue (double frequency) const
{
    // Decided on the unrounded value, so 999.96 reads "1000.0 Hz".
    if (frequency >= 1000.0)
        return formatFixed (frequency / 1000.0, getDisplayPrecision(), " kHz");
    return formatFixed (frequency, getDisplayPrecision(), " Hz");
}

} // namespace veldrin
