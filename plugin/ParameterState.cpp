#include "ParameterState.h"

#include "Utf8Text.h"

#include "parameters/BlobParameter.h"
#include "parameters/IntegerParameter.h"
#include "parameters/StringParameter.h"
#include "parameters/VoidParameter.h"

#include <cstdio>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// 20 significant digits read back to the same double; integral values get no decimal point.
juce::String exactNumber (double value)
{
    char text[40];
    std::snprintf (text, sizeof (text), "%.20g", value);
    return text;
}

juce::String base64Of (const std::string& bytes)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertToBase64 (out, bytes.data(), bytes.size());
    return out.toString();
}

juce::MemoryBlock decodeBase64 (const juce::String& text)
{
    juce::MemoryOutputStream out;
    juce::Base64::convertFromBase64 (out, text.upToFirstOccurrenceOf ("=", false, false));
    return out.getMemoryBlock();
}
} // namespace

std::optional<juce::String> ParameterState::attributeText (const veldrin::Parameter& parameter)
{
    if (parameter.getSafeName() == "Version")
        return std::nullopt;
    if (dynamic_cast<const veldrin::StringParameter*> (&parameter) != nullptr)
        return utf8Text (parameter.getDisplayText());
    if (auto* blob = dynamic_cast<const veldrin::BlobParameter*> (&parameter))
        return base64Of (blob->getBytes());
    if (dynamic_cast<const veldrin::IntegerParameter*> (&parameter) != nullptr)
        return juce::String ((int) parameter.getValue());
    if (dynamic_cast<const veldrin::VoidParameter*> (&parameter) != nullptr)
        return std::nullopt;
    return exactNumber (parameter.getValue());
}

juce::MemoryBlock ParameterState::write (const veldrin::ParameterSet& parameters, const juce::String& tagName)
{
    juce::XmlElement element (tagName);
    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& parameter = *parameters.get (index);
        if (auto text = attributeText (parameter))
            element.setAttribute (juce::String (parameter.getSafeName()), *text);
    }

    const auto xml = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto utf8 = xml.toRawUTF8();
    const auto length = (juce::uint32) std::strlen (utf8);

    juce::MemoryOutputStream out;
    out.writeInt ((int) stateMagic);
    out.writeInt ((int) length);
    out.write (utf8, length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

bool ParameterState::read (veldrin::ConcurrentParameterSet& parameters, const juce::String& tagName,
                           const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return false;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return false;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
    const auto element = juce::parseXML (text);
    if (element == nullptr || ! tagMatches (element->getTagName(), tagName))
        return false;

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        auto& parameter = *parameters.get (index);
        const juce::String attributeName (parameter.getSafeName());
        if (attributeName.isNotEmpty() && element->hasAttribute (attributeName))
            restore (parameters, parameter, element->getStringAttribute (attributeName));
    }

    parameters.flushRealtimeEvents();
    return true;
}

void ParameterState::restore (veldrin::ConcurrentParameterSet& parameters, veldrin::Parameter& parameter,
                              const juce::String& text)
{
    if (dynamic_cast<veldrin::StringParameter*> (&parameter) != nullptr)
    {
        const char* utf8 = text.toRawUTF8();
        parameters.setData (&parameter, utf8, std::strlen (utf8), nullptr);
    }
    else if (dynamic_cast<veldrin::BlobParameter*> (&parameter) != nullptr)
    {
        const auto bytes = decodeBase64 (text);
        parameters.setData (&parameter, bytes.getData(), bytes.getSize(), nullptr);
    }
    else if (dynamic_cast<veldrin::IntegerParameter*> (&parameter) != nullptr)
    {
        parameters.set (&parameter, (double) text.getIntValue(), nullptr);
    }
    else
    {
        parameters.set (&parameter, text.getDoubleValue(), nullptr);
    }
}

bool ParameterState::tagMatches (const juce::String& tag, const juce::String& expected)
{
    const std::string a = tag.toStdString();
    const std::string b = expected.toStdString();
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? char (c - 'A' + 'a') : c; };
        if (lower (a[i]) != lower (b[i]))
            return false;
    }
    return true;
}
