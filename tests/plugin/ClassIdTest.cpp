// VST3 class IDs derived from the VST2 ID and the name.
#include "plugin/Vst3ClassId.h"

#include <gtest/gtest.h>

TEST (Vst3ClassId, FollowsTheVst2CompatibleRule)
{
    constexpr juce::uint32 code = ('Q' << 24) | ('v' << 16) | ('t' << 8) | 'x';
    const struct
    {
        char kind;
        const char* name;
        const char* text;
    } cases[] = {
        { 'T', "Glossolaria", "56535451767478676C6F73736F6C6172" },
        { 'E', "Glossolaria", "56534551767478676C6F73736F6C6172" },
        { 'T', "Abc", "56535451767478616263000000000000" },
        { 'T', "", "56535451767478000000000000000000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Vst3ClassId::text (c.kind, code, c.name), c.text) << c.name;
}

// The VST3 SDK keeps a class ID's bytes in text order, except on Windows, where a class ID is a
// COM GUID whose first three fields (4, 2 and 2 bytes) are stored little-endian.
TEST (Vst3ClassId, BytesAreTheTextInThePlatformsOrder)
{
#if JUCE_WINDOWS
    const char* expected[] = { "51545356747667786C6F73736F6C6172", "51455356747667786C6F73736F6C6172" };
#else
    const char* expected[] = { "56535451767478676C6F73736F6C6172", "56534551767478676C6F73736F6C6172" };
#endif
    const char kinds[] = { Vst3ClassId::component, Vst3ClassId::controller };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto id = Vst3ClassId::bytes (kinds[i]);
        EXPECT_EQ (juce::String::toHexString (id.data(), (int) id.size(), 0).toUpperCase(), expected[i]) << kinds[i];
    }
}
