/*
 * Keeps decoded images in records that an owning array holds and a hash map finds by raw pointer.
 * Filing and lookup reduce the name through the same function, so spellings that differ only in
 * dropped characters meet at one record.
 */
#include "ResourceCache.h"

#include "parameters/Parameter.h"

namespace veldrin
{
namespace
{
juce::Image decode (const void* data, int size)
{
    return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
} // namespace

ResourceCache::ImageStates::ImageStates (const juce::Image& normalImage, const juce::Image& alternateImage, const juce::Image& extraImage)
    : normal (normalImage),
      alternate (alternateImage),
      extra (extraImage)
{
}

ResourceCache::~ResourceCache()
{
    // The map holds bare pointers into records, so it is emptied first.
    imageStatesByName.clear();
    records.clear();
    // Comes last because JUCE's cache drops only images with no other reference, and each record
    // held references to its own.
    juce::ImageCache::releaseUnusedImages();
}

void ResourceCache::add (const juce::String& name, const void* normalData, int normalSize, const void* alternateData, int alternateSize,
                         const void* extraData, int extraSize)
{
    auto* record = records.add (
        new ImageStates (decode (normalData, normalSize), decode (alternateData, alternateSize), decode (extraData, extraSize)));
    imageStatesByName.set (safeName (name), record);
}

ResourceCache::ImageStates* ResourceCache::get (const juce::String& name) const
{
    const auto key = safeName (name);
    return imageStatesByName.contains (key) ? imageStatesByName[key] : nullptr;
}

ResourceCache::ImageStates* ResourceCache::operator[] (const juce::String& name) const
{
    return get (name);
}

juce::String ResourceCache::safeName (const juce::String& name)
{
    return juce::String::fromUTF8 (Parameter::makeSafeName (name.toStdString()).c_str());
}

} // namespace veldrin
