#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The folder holding the built plug-ins. */
extern const juce::File artefacts;

/** JUCE's hosting class for "VST3", "LV2" or "VST". */
std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name);

/** What the format needs to find the built plug-in. */
juce::String identifierFor (juce::AudioPluginFormat& format, const juce::String& name);

/** The plug-in's own state blob around the given XML text. */
juce::MemoryBlock stateBlob (const juce::String& xml);

/** Hands the plug-in our own state blob the way each format's host would store it. */
void restorePluginBlob (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& blob);
