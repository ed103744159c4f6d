/*
 * Checks a cache of images that are looked up by name, where a record holds a normal image and
 * optional alternate and extra ones. Two tests use the cache that createResourceCache() fills from
 * the embedded resources, and the caller owns it. The last fills an empty cache itself, to control
 * which image data is given.
 */
#include "gui/CreateResourceCache.h"

#include "GlossolariaResources.h"

#include <gtest/gtest.h>

#include <memory>

TEST (ResourceCache, FindsARecordByTheLettersAndDigitsOfItsNameCaseKept)
{
    std::unique_ptr<veldrin::ResourceCache> cache (createResourceCache());
    auto* record = cache->get ("large_knob");
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (cache->get ("largeknob"), record);
    EXPECT_EQ (cache->get ("large knob"), record);
    // The index operator must lead to the very same record as get(), not to an equal copy.
    EXPECT_EQ ((*cache)["large_knob"], record);
    EXPECT_EQ (cache->get ("Large_Knob"), nullptr);
    EXPECT_EQ (cache->get ("never added"), nullptr);
}

TEST (ResourceCache, KnobStripIs135SquareFramesAndHasNoOtherImages)
{
    std::unique_ptr<veldrin::ResourceCache> cache (createResourceCache());
    const auto& record = *cache->get ("large_knob");
    EXPECT_EQ (record.normal.getWidth(), 64);
    // 135 frames of 64 by 64 pixels stacked vertically: 135 * 64 = 8640.
    EXPECT_EQ (record.normal.getHeight(), 8640);
    EXPECT_TRUE (record.alternate.isNull());
    EXPECT_TRUE (record.extra.isNull());
}

TEST (ResourceCache, SkipsAlternateAndExtraImagesWithoutBytes)
{
    const auto* led = BinaryData::led_on_png;
    const int size = BinaryData::led_on_pngSize;
    // An image counts as given only if its pointer is non-null and its size is above zero; each
    // row breaks one of these conditions for one image.
    struct Case
    {
        const char* name;
        const void* alternate;
        int alternateSize;
        const void* extra;
        int extraSize;
        bool hasAlternate;
        bool hasExtra;
    };
    const Case cases[] = {
        { "both", led, size, led, size, true, true },
        { "null alternate", nullptr, size, led, size, false, true },
        { "empty alternate", led, 0, led, size, false, true },
        { "negative alternate", led, -1, led, size, false, true },
        { "null extra", led, size, nullptr, size, true, false },
        { "empty extra", led, size, led, 0, true, false },
    };
    // The cases share one cache, so their names must differ in letters or digits to get records of
    // their own.
    veldrin::ResourceCache cache;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cache.add (c.name, led, size, c.alternate, c.alternateSize, c.extra, c.extraSize);
        const auto* record = cache.get (c.name);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->normal.getWidth(), 24);
        EXPECT_EQ (record->alternate.isValid(), c.hasAlternate);
        EXPECT_EQ (record->extra.isValid(), c.hasExtra);
    }
}
