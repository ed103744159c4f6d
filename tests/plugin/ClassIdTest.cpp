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

TEST (Vst3ClassId, BytesSpellTheTextInOrder)
{
    const auto id = Vst3ClassId::bytes (Vst3ClassId::component);
    EXPECT_EQ (id[0], 0x56);
    EXPECT_EQ (id[2], 0x54);
    EXPECT_EQ (id[15], 0x72);
}
