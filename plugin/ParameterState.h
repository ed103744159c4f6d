#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The plug-in's saved state: one XML element, one attribute per parameter, in
    JUCE's binary XML container (magic, length, one-line text, zero byte). */
class ParameterState
{
public:
    /** Serialises every parameter of the set into a state blob whose XML tag is tagName. */
    static juce::MemoryBlock write (const veldrin::ParameterSet& parameters, const juce::String& tagName);

    /** Requests the values stored in a blob, each clamped into its parameter's range, and applies
        them before returning. Foreign or damaged blobs, and values that are not finite numbers,
        change nothing. Returns whether the blob was accepted. */
    static bool read (veldrin::ConcurrentParameterSet& parameters, const juce::String& tagName, const void* data, int sizeInBytes);

    /** The attribute text of one parameter, or nothing for kinds that are not stored. */
    static std::optional<juce::String> attributeText (const veldrin::Parameter& parameter);

private:
    static std::optional<juce::String> stateText (const void* data, int sizeInBytes, size_t maxTextBytes);
    /** The longest text write can make for parameters: the reader's bound. */
    static size_t largestText (const veldrin::ParameterSet& parameters, const juce::String& tagName);
    static double inRange (const veldrin::Parameter& parameter, double value);
    static void restore (veldrin::ConcurrentParameterSet& parameters, veldrin::Parameter& parameter, const juce::String& text);
    static bool tagMatches (const juce::String& tag, const juce::String& expected);
};
