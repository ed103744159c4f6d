#include "ParameterState.h"

#include "StoredText.h"

#include "parameters/DataParameter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// Texts up to this length were always read: no saved state may become unreadable.
constexpr size_t smallestTextLimit = 64 * 1024;

// Complete, shortest-form UTF-8 only: the XML reader trusts a lead byte and reads on past the end.
bool isCompleteUtf8 (const unsigned char* text, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const size_t length = StoredText::characterLength (text + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Character references as the writer makes them: the XML reader skips the character after a
// malformed one, which steps past the end of a text that stops there.
bool hasOnlyWellFormedReferences (const unsigned char* text, size_t size)
{
    const auto isDigit = [] (unsigned char c) { return c >= '0' && c <= '9'; };
    const auto isHexDigit = [&isDigit] (unsigned char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    const std::string_view all (reinterpret_cast<const char*> (text), size);
    for (size_t at = all.find ('&'); at != std::string_view::npos; at = all.find ('&', at + 1))
    {
        const auto rest = all.substr (at + 1);
        if (rest.rfind ("amp;", 0) == 0 || rest.rfind ("quot;", 0) == 0 || rest.rfind ("apos;", 0) == 0 || rest.rfind ("lt;", 0) == 0
            || rest.rfind ("gt;", 0) == 0)
            continue;
        const bool hex = rest.size() > 1 && rest[0] == '#' && (rest[1] == 'x' || rest[1] == 'X');
        const size_t first = hex ? 2 : 1, most = hex ? 8 : 12;
        if (rest.empty() || rest[0] != '#')
            return false;
        size_t end = first;
        while (end < rest.size() && end - first < most
               && (hex ? isHexDigit ((unsigned char) rest[end]) : isDigit ((unsigned char) rest[end])))
            ++end;
        if (end == first || end >= rest.size() || rest[end] != ';')
            return false;
    }
    return true;
}

// A number as the state stores it, in any locale; a text without a leading number reads as 0,
// and anything that is not a finite double (nan, inf, out of range) as NaN, which is refused.
double readNumber (const juce::String& text)
{
    const std::string bytes = text.trimStart().toStdString();
    const char* first = bytes.data() + (bytes.rfind ('+', 0) == 0 ? 1 : 0);
    double value = 0.0;
    const auto result = std::from_chars (first, bytes.data() + bytes.size(), value);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

// 20 significant digits read back to the same double; integral values get no decimal point.
// Independent of the locale: a host may have set one with a decimal comma.
juce::String exactNumber (double value)
{
    char text[40];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 20).ptr;
    return juce::String (text, static_cast<size_t> (end - text));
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
    using Form = veldrin::Parameter::ValueForm;
    if (parameter.getSafeName() == "Version")
        return std::nullopt;
    switch (parameter.getValueForm())
    {
        case Form::none:
            return std::nullopt;
        case Form::number:
            return exactNumber (parameter.getValue());
        case Form::wholeNumber:
            return juce::String ((int) parameter.getValue());
        case Form::text:
            return StoredText::fromBytes (parameter.getBytes());
        case Form::bytes:
            return base64Of (parameter.getBytes());
    }
    return std::nullopt;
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

bool ParameterState::read (veldrin::ConcurrentParameterSet& parameters, const juce::String& tagName, const void* data, int sizeInBytes)
{
    const auto text = stateText (data, sizeInBytes, largestText (parameters, tagName));
    if (! text)
        return false;

    const auto element = juce::parseXML (*text);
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

// Checked before the XML reader sees it: a state travels in project files that users share, and
// deep nesting or a text cut inside a character would crash the host inside that reader.
std::optional<juce::String> ParameterState::stateText (const void* data, int sizeInBytes, size_t maxTextBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return std::nullopt;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return std::nullopt;

    const auto* bytes = static_cast<const unsigned char*> (data) + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, length);
    const auto size = (size_t) (std::find (bytes, bytes + available, 0) - bytes);
    if (size > maxTextBytes || std::count (bytes, bytes + size, '<') != 1 || ! isCompleteUtf8 (bytes, size)
        || ! hasOnlyWellFormedReferences (bytes, size))
        return std::nullopt;

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) size);
}

// One element with an attribute per parameter: the tag in brackets and, per parameter, a blank,
// its name, "=" and its value in quotes. No value is longer than a payload of maxBytes with every
// byte escaped: numbers take under 30 bytes and base64 takes 4 per 3 bytes.
size_t ParameterState::largestText (const veldrin::ParameterSet& parameters, const juce::String& tagName)
{
    size_t total = std::strlen ("</>") + tagName.getNumBytesAsUTF8();
    for (size_t index = 0; index < parameters.size(); ++index)
        total += std::strlen (" =\"\"") + parameters.get (index)->getSafeName().size()
            + StoredText::longestXmlPerByte * veldrin::DataParameter::maxBytes;
    return std::max (total, smallestTextLimit);
}

// A kind that is never written still reads a number, which it ignores.
void ParameterState::restore (veldrin::ConcurrentParameterSet& parameters, veldrin::Parameter& parameter, const juce::String& text)
{
    using Form = veldrin::Parameter::ValueForm;
    switch (parameter.getValueForm())
    {
        case Form::text:
        {
            const auto bytes = StoredText::toBytes (text);
            parameters.setData (&parameter, bytes.data(), bytes.size(), nullptr);
            break;
        }
        case Form::bytes:
        {
            const auto bytes = decodeBase64 (text);
            parameters.setData (&parameter, bytes.getData(), bytes.getSize(), nullptr);
            break;
        }
        case Form::wholeNumber:
            parameters.set (&parameter, inRange (parameter, (double) text.getIntValue()), nullptr);
            break;
        case Form::number:
        case Form::none:
            if (const double value = readNumber (text); std::isfinite (value))
                parameters.set (&parameter, inRange (parameter, value), nullptr);
            break;
    }
}

// As a host change would be: hosts then always read positions between 0 and 1.
double ParameterState::inRange (const veldrin::Parameter& parameter, double value)
{
    return juce::jlimit (parameter.getMinValue(), parameter.getMaxValue(), value);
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
