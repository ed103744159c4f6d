/*
 * Drives one plug-in instance through the VST 2 dispatcher and its processReplacing pointer. The
 * constructor opens the module, looks up the entry point and sends effOpen; if a step before that
 * fails, the effect pointer stays null and problem holds the reason. Later calls load the atomic
 * effect pointer, which close() swaps for null, so they need an instance that is still open. A
 * host calls restart() before the first process(), as that hands over the rate and block size and
 * resumes the effect.
 */
#include "Vst2Effect.h"
#include "PluginFiles.h"
#include "SharedLibrary.h"

#include <vector>

namespace
{
using Entry = AEffect* (*) (audioMasterCallback);

VstMidiEvent midiEvent (unsigned char status, int key)
{
    VstMidiEvent event {};
    event.type = kVstMidiType;
    event.byteSize = (int) sizeof (event);
    event.midiData[0] = (char) status;
    event.midiData[1] = (char) key;
    // The low four bits of the status stay zero (channel 0), so 0x90 alone marks a note-on, at
    // full velocity; a note-off gets 0.
    event.midiData[2] = status == 0x90 ? 127 : 0;
    return event;
}
} // namespace

// The module stays loaded: instances may be made from it again, and its threads end with the process.
Vst2Effect::Vst2Effect()
{
    auto* module = sharedlibrary::open (pluginfiles::vst2Binary, problem);
    if (module == nullptr)
        return;
    const auto entry = reinterpret_cast<Entry> (sharedlibrary::symbol (module, "VSTPluginMain"));
    if (entry == nullptr)
    {
        problem = "no VSTPluginMain in " + pluginfiles::vst2Binary;
        return;
    }
    effect = entry (hostCallback);
    if (effect.load() == nullptr)
    {
        problem = "VSTPluginMain made no effect";
        return;
    }
    call (effOpen);
}

Vst2Effect::~Vst2Effect()
{
    if (effect.load() != nullptr)
        close();
}

t_fstPtrInt Vst2Effect::hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    // The plug-in asks for the version while it is being created, and 2400 stands for VST 2.4.
    // Other requests get 0, which means not supported.
    return opcode == audioMasterVersion ? 2400 : 0;
}

t_fstPtrInt Vst2Effect::call (int opcode, int index, t_fstPtrInt value, void* ptr, float opt)
{
    // Loaded once, so that the function pointer and the instance passed to it belong to the same
    // object even if close() swaps the pointer in between.
    auto* instance = effect.load();
    return instance->dispatcher (instance, opcode, index, value, ptr, opt);
}

void Vst2Effect::restore (const juce::MemoryBlock& state)
{
    // Index 0 means the whole bank, and value carries the size in bytes. The dispatcher takes a
    // plain void*, hence the const_cast.
    call (effSetChunk, 0, (t_fstPtrInt) state.getSize(), const_cast<void*> (state.getData()));
}

juce::MemoryBlock Vst2Effect::save()
{
    void* data = nullptr;
    // The plug-in points data at memory of its own and returns the size; a null pointer or a size
    // of zero or less gives an empty block.
    const auto size = call (effGetChunk, 0, 0, &data);
    return data != nullptr && size > 0 ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

void Vst2Effect::restart (double rate, int blockSize)
{
    // Rate and block size may change only while the effect is suspended, so 0 goes out first and 1
    // last. The rate travels in the float argument, the block size in value.
    call (effMainsChanged, 0, 0);
    call (effSetSampleRate, 0, 0, nullptr, (float) rate);
    call (effSetBlockSize, 0, blockSize);
    call (effMainsChanged, 0, 1);
}

void Vst2Effect::process (juce::AudioBuffer<float>& output, int noteOn, int noteOff)
{
    std::vector<VstMidiEvent> notes;
    // The note-off goes first, so that with the same key in both the old note ends before the new
    // one starts.
    if (noteOff >= 0)
        notes.push_back (midiEvent (0x80, noteOff));
    if (noteOn >= 0)
        notes.push_back (midiEvent (0x90, noteOn));
    if (! notes.empty())
    {
        // The event list ends in an array of the host's length.
        std::vector<t_fstPtrInt> list ((sizeof (VstEvents) + notes.size() * sizeof (VstEvent*)) / sizeof (t_fstPtrInt) + 1);
        // Elements of pointer size give the list the alignment this cast needs, and the extra
        // element makes up for the division rounding down.
        auto* events = reinterpret_cast<VstEvents*> (list.data());
        events->numEvents = (int) notes.size();
        for (size_t i = 0; i < notes.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*> (&notes[i]);
        call (effProcessEvents, 0, 0, events);
    }

    const int length = output.getNumSamples();
    // One buffer holds both silent input channels, the second starting at sample length. The
    // output needs at least two channels.
    std::vector<float> silence ((size_t) (2 * length), 0.0f);
    float* inputs[] = { silence.data(), silence.data() + length };
    float* outputs[] = { output.getWritePointer (0), output.getWritePointer (1) };
    auto* instance = effect.load();
    instance->processReplacing (instance, inputs, outputs, length);
}

void Vst2Effect::close()
{
    // The pointer is swapped out before effClose, so later loads see null and the destructor does
    // not close a second time.
    auto* closing = effect.exchange (nullptr);
    closing->dispatcher (closing, effClose, 0, 0, nullptr, 0.0f);
}
