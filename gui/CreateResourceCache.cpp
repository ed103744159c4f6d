/*
 * Registers the compiled-in knob picture in a fresh cache; the other two data slots stay empty.
 */
#include "CreateResourceCache.h"

#include "GlossolariaResources.h"

veldrin::ResourceCache* createResourceCache()
{
    auto* cache = new veldrin::ResourceCache();
    cache->add ("large_knob", BinaryData::large_knob_png, BinaryData::large_knob_pngSize, nullptr, 0, nullptr, 0);
    return cache;
}
