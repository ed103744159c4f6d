#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <string>

/** One instance of the VST 2 build, driven through its raw interface as a host that speaks it:
    the entry point, the dispatcher and processReplacing. Every call goes out on the calling thread,
    so that a test chooses which threads meet in the plug-in. */
class Vst2Effect
{
public:
    /** Loads the plug-in and opens an instance; error() says why not when isValid() is false. */
    Vst2Effect();
    /** Closes the instance unless close() did. */
    ~Vst2Effect();
    Vst2Effect (const Vst2Effect&) = delete;
    Vst2Effect& operator= (const Vst2Effect&) = delete;

    bool isValid() const { return effect.load() != nullptr; }
    const std::string& error() const { return problem; }

    /** The plug-in's own record of the instance, for a call the test times itself. */
    AEffect* aeffect() const { return effect.load(); }

    /** effSetChunk with a whole bank's state. */
    void restore (const juce::MemoryBlock& state);
    /** effGetChunk, copied out of the plug-in's memory at once. */
    juce::MemoryBlock save();

    /** Suspends, sets the rate and block size, and resumes, as a host does when its device changes. */
    void restart (double rate, int blockSize);

    /** Sends a note-on and a note-off of the given keys (none for -1), then processes output's length. */
    void process (juce::AudioBuffer<float>& output, int noteOn = -1, int noteOff = -1);

    /** effClose: the instance is gone once it returns. */
    void close();

private:
    t_fstPtrInt call (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float opt = 0.0f);
    static t_fstPtrInt hostCallback (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* ptr, float opt);

    // Read by a call on one thread while close() on another ends the instance.
    std::atomic<AEffect*> effect { nullptr };
    std::string problem;
};
