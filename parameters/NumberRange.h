#pragma once

namespace veldrin
{

/** The values a number parameter takes and the one it starts with, declared once for whatever
    checks or offers such values. */
struct NumberRange
{
    double minimum;
    double maximum;
    double defaultValue;
};

} // namespace veldrin
