#pragma once

#include <juce_graphics/juce_graphics.h>

namespace veldrin
{

/** Images decoded from embedded bytes and filed by name (its ASCII letters and digits), through
    which controls find their pictures. Built and read on the message thread. */
class ResourceCache
{
public:
    /** The images of one named resource; alternate and extra are null unless given. */
    class ImageStates
    {
    public:
        ImageStates (const juce::Image& normal, const juce::Image& alternate, const juce::Image& extra);
        virtual ~ImageStates() = default;

        juce::Image normal; /**< the control's image */
        juce::Image alternate; /**< a second image */
        juce::Image extra; /**< a third image */
    };

    ResourceCache() = default;
    /** Deletes every record and lets JUCE's image cache drop pictures nothing else holds. */
    virtual ~ResourceCache();

    /** Decodes the given image bytes (null or empty alternate and extra are skipped) and files
        them under name. The bytes must stay valid while the images are in use. */
    virtual void add (const juce::String& name, const void* normalData, int normalSize, const void* alternateData, int alternateSize,
                      const void* extraData, int extraSize);

    /** The record filed under name, or null. The cache keeps it. */
    virtual ImageStates* get (const juce::String& name) const;

    /** Same as get. */
    virtual ImageStates* operator[] (const juce::String& name) const;

    /** name reduced to its ASCII letters and digits: the key records are filed under. */
    static juce::String safeName (const juce::String& name);

private:
    juce::HashMap<juce::String, ImageStates*> imageStatesByName { 101 };
    // Owns every record, also one replaced under its name, which a control may still be drawing.
    juce::OwnedArray<ImageStates> records;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceCache)
};

} // namespace veldrin
