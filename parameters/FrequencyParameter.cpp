#include "FrequencyParameter.h"

#include <cmath>
#include <cstdio>

namespace veldrin
{

namespace
{
std::string formatFixed (double number, int decimals, const char* suffix)
{
    const int length = std::snprintf (nullptr, 0, "%.*f%s", decimals, number, suffix);
    std::string text (static_cast<size_t> (length), '\0');
    std::snprintf (text.data(), text.size() + 1, "%.*f%s", decimals, number, suffix);
    return text;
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
    setValue (frequencyFor (scaledValue));
}

double FrequencyParameter::scaledFor (double frequency) const
{
    return (std::log (frequency) - logMin) / logRange;
}

double FrequencyParameter::frequencyFor (double scaledValue) const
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
