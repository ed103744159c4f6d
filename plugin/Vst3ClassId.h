#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The VST3 class IDs derived from the VST2 unique ID and the plug-in name, so that VST3 hosts
    treat the VST3 plug-in as the successor of the VST2 one. */
class Vst3ClassId
{
public:
    static constexpr char component = 'T';
    static constexpr char controller = 'E';

    /** The 32 hexadecimal digits: "VS" and the kind, the unique ID, nine lower-cased name bytes. */
    static juce::String text (char kind, juce::uint32 uniqueId, const juce::String& name);

    /** The class ID bytes of this plug-in, in the order the VST3 SDK stores them on this platform. */
    static std::array<juce::uint8, 16> bytes (char kind);
};
