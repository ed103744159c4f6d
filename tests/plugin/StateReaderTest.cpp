// The state reader alone, built with AddressSanitizer: damaged states from project files must be
// refused before JUCE's XML reader can step past the text it was given.
#include "plugin/ParameterState.h"
#include "parameters/BooleanParameter.h"
#include "parameters/FrequencyParameter.h"
#include "parameters/StringParameter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Writes the magic, the text's length and the text, with no zero byte after it. The text therefore
// ends exactly where the block ends, and a read past it leaves the allocation.
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    return out.getMemoryBlock();
}
} // namespace

TEST (StateReader, TextsEndingInsideACharacterOrAQuoteAreRefused)
{
    veldrin::ConcurrentParameterSet set;
    set.enableDirectDispatch();
    set.add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    set.add (new veldrin::StringParameter ("Last Sample Path", ""));
    set.add (new veldrin::BooleanParameter ("Reverse"));

    // The path's quote stays open, so even the plain tail "ab" must be refused. The other tails
    // also stop partway through a multi-byte character.
    const std::string opening = R"(<Glossolaria SamplePitch="261.63" LastSamplePath=")";
    for (const std::string& tail :
         { std::string ("\xE2"), std::string ("\xE2\x82"), std::string ("\xF0\x9F\x8E"), std::string ("a\xC3"), std::string ("ab") })
    {
        SCOPED_TRACE (tail.size());
        const auto blob = blobOf (opening + tail);
        EXPECT_FALSE (ParameterState::read (set, "Glossolaria", blob.getData(), (int) blob.getSize()));
        // The pitch stands intact before the damage, yet it keeps its default: a refused state is
        // not applied in part.
        EXPECT_EQ (set.get (size_t (0))->getValue(), 440.0);
    }

    // The counterpart that must pass: the three bytes form one complete character, and the quote
    // and element are closed.
    const auto whole = blobOf (opening + "\xE2\x82\xAC.wav\"/>");
    EXPECT_TRUE (ParameterState::read (set, "Glossolaria", whole.getData(), (int) whole.getSize()));
    EXPECT_EQ (set.get (size_t (1))->getDisplayText(), "\xE2\x82\xAC.wav");
}

// Found by fuzzing: a text that stops inside a character reference.
TEST (StateReader, TextsEndingInsideACharacterReferenceAreRefused)
{
    veldrin::ConcurrentParameterSet set;
    set.enableDirectDispatch();
    set.add (new veldrin::StringParameter ("Last Sample Path", ""));

    // The first two texts stop in the element's content, the next two inside an attribute value.
    // The last two are closed elements with bad references: "Z" is no hexadecimal digit, and
    // "nbsp" is not one of the five entities XML predefines.
    for (const std::string text : { R"(<Glossolaria Reverse="0">/tmp/&#x)", R"(<Glossolaria Reverse="0">&#x4)",
                                    R"(<Glossolaria LastSamplePath="&#)", R"(<Glossolaria LastSamplePath="&#12)",
                                    R"(<Glossolaria LastSamplePath="&#xZ;"/>)", R"(<Glossolaria LastSamplePath="&nbsp;"/>)" })
    {
        SCOPED_TRACE (text);
        const auto blob = blobOf (text);
        EXPECT_FALSE (ParameterState::read (set, "Glossolaria", blob.getData(), (int) blob.getSize()));
    }

    // Hexadecimal E9 and decimal 233 are the same character, so the expected text starts with C3
    // A9 twice, followed by the five predefined entities.
    const auto fine = blobOf (R"(<Glossolaria LastSamplePath="&#xE9;&#233;&amp;&lt;&gt;&quot;&apos;"/>)");
    EXPECT_TRUE (ParameterState::read (set, "Glossolaria", fine.getData(), (int) fine.getSize()));
    EXPECT_EQ (set.get (size_t (0))->getDisplayText(), "\xC3\xA9\xC3\xA9&<>\"'");
}
