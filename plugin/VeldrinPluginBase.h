#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

/** A plug-in built on the veldrin parameter framework: answers the host's parameter,
    program and state calls from its parameter set and ties event processing to the
    audio life cycle. Subclasses fill parameterSet, then call publishParametersToHost. */
class VeldrinPluginBase : public juce::AudioProcessor,
                          public juce::VSTCallbackHandler
{
public:
    VeldrinPluginBase();
    ~VeldrinPluginBase() override;

    using juce::AudioProcessor::processBlock;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override { }
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override { }

    /** A save and a restore exclude each other: a save holds either every value of a restore or none. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Answers a VST2 host's question for the VST3 successor's class ID; nothing else. */
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt) override;

    /** The set holding every parameter; its order is the host's parameter index. */
    veldrin::ConcurrentParameterSet& getParameterSet() noexcept { return parameterSet; }

protected:
    /** Exposes every parameter of parameterSet to the host, in set order. Call once. */
    void publishParametersToHost();

    veldrin::ConcurrentParameterSet parameterSet;

private:
    std::mutex stateMutex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeldrinPluginBase)
};
