#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** Loads one format of the built plug-in through JUCE's hosting classes, as a host scans and opens it. */
class PluginHost
{
public:
    /** formatName is one of formatNames(). */
    explicit PluginHost (const juce::String& formatName);

    /** The formats the plug-in is built in here: "VST3", "LV2" and "VST"; Windows has no LV2. */
    static std::vector<const char*> formatNames();

    /** The plug-in's description as the format's scan found it, or nullptr if the scan found none or several. */
    const juce::PluginDescription* description() const;

    /** A new instance prepared for the given rate and block size; nullptr (and a test failure) if it cannot be made. */
    std::unique_ptr<juce::AudioPluginInstance> instantiate (double sampleRate = 44100.0, int blockSize = 512);

    /** The plug-in's own parameters the host lists, in the plug-in's order, leaving out what the wrappers add. */
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (const juce::AudioPluginInstance& instance);

    /** How many of the plug-in's own parameters the host lists: JUCE's LV2 host lists numbers only,
        and the path is an LV2 file property. */
    int ownParameterCount() const { return formatName == "LV2" ? 3 : 4; }

    /** The plug-in's parameter names in the order the host lists them, without the wrappers' bypass. */
    static juce::StringArray listedNames (const juce::AudioPluginInstance& instance);

    /** Hands the plug-in our own state blob the way the format's host would store it. */
    void restoreBlob (juce::AudioPluginInstance& instance, const juce::MemoryBlock& blob) const;

    /** The plug-in's own state blob as the format's host stores it. */
    juce::MemoryBlock pluginBlob (juce::AudioPluginInstance& instance) const;

    /** The VST3 component state (the bank-chunk container) the host holds for a VST3 instance. */
    static juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

    /** A VST3 component state holding blob, made from one the component wrote. */
    static juce::MemoryBlock vst3StateWith (const juce::MemoryBlock& written, const juce::MemoryBlock& blob);

    /** The plug-in's own blob in a VST3 component state. */
    static juce::MemoryBlock blobInVst3State (const juce::MemoryBlock& state);

    const juce::String formatName;

private:
    juce::String identifier();

    juce::AudioPluginFormatManager manager;
    juce::OwnedArray<juce::PluginDescription> descriptions;
};
