#include "Vst3ClassId.h"

#include <algorithm>

juce::String Vst3ClassId::text (char kind, juce::uint32 uniqueId, const juce::String& name)
{
    auto result = juce::String::toHexString (('V' << 16) | ('S' << 8) | (juce::uint8) kind).paddedLeft ('0', 6)
        + juce::String::toHexString ((juce::int64) uniqueId).paddedLeft ('0', 8);
    const char* bytes = name.toRawUTF8();
    const auto length = std::strlen (bytes);
    for (size_t i = 0; i < 9; ++i)
    {
        auto c = i < length ? (juce::uint8) bytes[i] : (juce::uint8) 0;
        if (c >= 'A' && c <= 'Z')
            c = (juce::uint8) (c - 'A' + 'a');
        result += juce::String::toHexString (c).paddedLeft ('0', 2);
    }
    return result.toUpperCase();
}

// Outside Windows the SDK keeps the bytes in text order. On Windows a class ID is a COM GUID:
// the first three fields (4, 2 and 2 bytes) are little-endian numbers.
std::array<juce::uint8, 16> Vst3ClassId::bytes (char kind)
{
    const auto hex = text (kind, (juce::uint32) JucePlugin_VSTUniqueID, JucePlugin_Name);
    std::array<juce::uint8, 16> result {};
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = (juce::uint8) hex.substring ((int) i * 2, (int) i * 2 + 2).getHexValue32();
#if JUCE_WINDOWS
    std::reverse (result.begin(), result.begin() + 4);
    std::reverse (result.begin() + 4, result.begin() + 6);
    std::reverse (result.begin() + 6, result.begin() + 8);
#endif
    return result;
}
