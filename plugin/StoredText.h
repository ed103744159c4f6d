#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/** A text parameter's bytes as the saved state's XML holds them, and back. Valid UTF-8 stays as it
    is; every other byte, and every zero byte, becomes the code point U+DC00 + byte, which valid
    UTF-8 never contains. So any bytes come back exactly: file names on Linux need not be UTF-8. */
class StoredText
{
public:
    /** The most bytes of XML one stored byte can take: an escaped byte, "&#56575;". */
    static constexpr size_t longestXmlPerByte = 8;

    /** The text that stands for bytes. */
    static juce::String fromBytes (const std::string& bytes);

    /** The bytes a text from fromBytes stands for. */
    static std::string toBytes (const juce::String& text);

    /** The length of the complete, shortest-form UTF-8 character at text (at most size bytes
        long), or 0 when there is none. */
    static size_t characterLength (const unsigned char* text, size_t size);

private:
    static constexpr unsigned escapeBase = 0xDC00;
};
