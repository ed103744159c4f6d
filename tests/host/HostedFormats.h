#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The folder holding the built plug-ins. */
extern const juce::File artefacts;

/** JUCE's hosting class for "VST3", "LV2" or "VST". */
std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name);

/** What the format needs to find the built plug-in. */
juce::String identifierFor (juce::AudioPluginFormat& format, const juce::String& name);

/** An instance of the built plug-in in the named format, or nullptr with the reason in error. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& format, double sampleRate, int blockSize, juce::String& error);

/** The plug-in's own state blob around the given XML text. */
juce::MemoryBlock stateBlob (const juce::String& xml);

/** The state blob naming a sample file, with the sample pitch and resolution the host tests use. */
juce::MemoryBlock sampleStateBlob (const juce::File& sample);

/** Hands the plug-in our own state blob the way each format's host would store it. */
void restorePluginBlob (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& blob);

/** Stereo output of the instance for note 69 played at full velocity from the first sample. */
juce::AudioBuffer<float> renderNote (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numSamples);
