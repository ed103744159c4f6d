#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The framework keeps names and texts as byte strings; the instrument reads them as UTF-8. */
inline juce::String utf8Text (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}
