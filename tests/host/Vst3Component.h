#pragma once

#include "Vst3Factory.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One instance of the VST 3 build's component, driven through the raw interfaces a host reaches
    from the module's factory (IComponent and IAudioProcessor, no SDK). Every call goes out on the
    calling thread, so that a test chooses which threads meet in the plug-in. */
class Vst3Component
{
public:
    /** Makes and initialises the component; error() says why not when isValid() is false. */
    Vst3Component();
    /** Deactivates, terminates and releases the component. */
    ~Vst3Component();
    Vst3Component (const Vst3Component&) = delete;
    Vst3Component& operator= (const Vst3Component&) = delete;

    bool isValid() const { return processor != nullptr; }
    const std::string& error() const { return problem; }

    /** IComponent::setState with blob in the component state the component writes, as a host
        restores what it saved. */
    void restore (const juce::MemoryBlock& blob);
    /** The plug-in's blob in what IComponent::getState writes. */
    juce::MemoryBlock save();

    /** Stops processing, deactivates, sets the rate and block size up, activates and starts
        processing again, as a host does when its device changes. */
    void restart (double rate, int blockSize);

    /** Processes output's length with a note-on and a note-off of the given keys (none for -1). */
    void process (juce::AudioBuffer<float>& output, int noteOn = -1, int noteOff = -1);

private:
    juce::MemoryBlock getState();
    void stop();

    Vst3Factory factory;
    void* component = nullptr;
    void* processor = nullptr;
    bool active = false;
    juce::MemoryBlock firstState;
    std::string problem;
};
