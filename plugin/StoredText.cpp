/*
 * Converts arbitrary bytes to a JUCE string and back without loss. Valid UTF-8 characters pass
 * through, while zero bytes and bytes outside a valid character each become one three-byte escape,
 * which toBytes folds back into a single byte. Both directions depend on characterLength refusing
 * surrogates.
 */
#include "StoredText.h"

juce::String StoredText::fromBytes (const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*> (bytes.data());
    std::string text;
    text.reserve (bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        // Zero is valid UTF-8 but would end the string early, so it is escaped as well.
        const size_t length = data[i] != 0 ? characterLength (data + i, bytes.size() - i) : 0;
        if (length > 0)
        {
            text.append (bytes, i, length);
            i += length;
        }
        else
        {
            const unsigned escape = escapeBase + data[i];
            text += (char) (0xE0 | (escape >> 12));
            text += (char) (0x80 | ((escape >> 6) & 0x3F));
            text += (char) (0x80 | (escape & 0x3F));
            ++i;
        }
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::string StoredText::toBytes (const juce::String& text)
{
    const auto* data = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const size_t size = text.getNumBytesAsUTF8();
    std::string bytes;
    bytes.reserve (size);
    for (size_t i = 0; i < size;)
    {
        // Three bytes ED B0..B3 80..BF: the code points U+DC00 to U+DCFF.
        if (size - i >= 3 && data[i] == 0xED && (data[i + 1] & 0xFC) == 0xB0 && (data[i + 2] & 0xC0) == 0x80)
        {
            // The second byte gives the top two bits and the third the lower six: ED B3 BF yields
            // C0 | 3F = FF.
            bytes += (char) (((data[i + 1] & 0x03) << 6) | (data[i + 2] & 0x3F));
            i += 3;
        }
        else
        {
            bytes += (char) data[i];
            ++i;
        }
    }
    return bytes;
}

size_t StoredText::characterLength (const unsigned char* text, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned lead = text[0];
    const size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
    // Refuses stray continuation bytes, leads that could only start overlong or too large codes,
    // and characters cut short: lead E2 needs two more bytes, so a size of 2 returns 0.
    if (extra == 4 || (extra == 1 && lead < 0xC2) || (extra == 3 && lead > 0xF4) || size <= extra)
        return 0;
    unsigned codePoint = lead & (0x7Fu >> extra);
    for (size_t k = 1; k <= extra; ++k)
    {
        if ((text[k] & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (text[k] & 0x3Fu);
    }
    // With surrogates refused, fromBytes escapes a raw ED B3 BF byte by byte, and toBytes cannot
    // mistake it for an escape.
    const bool overlong = (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000);
    if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return extra + 1;
}
