#pragma once

#include <juce_core/juce_core.h>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

/** The LV2 build run through lilv the way a plain LV2 host runs it, for what JUCE's LV2 host does
    not do: property messages (patch:Set, patch:Get) in both directions, a worker whose jobs the
    test performs, and the plug-in's state saved and restored through its state interface. */
class Lv2Instance
{
public:
    /** Instantiates the plug-in uri from bundle and connects every port; every control input
        holds its default. */
    Lv2Instance (const juce::File& bundle, const juce::String& uri, double sampleRate = 48000.0, int blockSize = 256);
    ~Lv2Instance();
    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    /** True when the plug-in was instantiated. */
    bool isValid() const noexcept { return instance != nullptr; }

    /** The URID of uri, mapped as the host maps it for the plug-in. */
    LV2_URID map (const juce::String& uri);

    /** The value the host holds in the control input port with this symbol; nullptr if there is none. */
    float* control (const juce::String& symbol);

    /** Runs one block; writeMessages may add events to the control input sequence. */
    void run (const std::function<void (LV2_Atom_Forge&)>& writeMessages = {});

    /** Runs one block whose control input holds a patch:Set of property to the atom:Path path. */
    void runSettingPath (const juce::String& property, const juce::String& path);

    /** Runs one block whose control input holds a patch:Get of every property. */
    void runAskingForProperties();

    /** Runs one block whose control input holds a note-on of key at full velocity at its first frame. */
    void runNoteOn (int key);

    /** What the last block wrote to the audio output with this index (0 left, 1 right). */
    const std::vector<float>& output (int channel) const { return audioBuffers[outputPorts[(size_t) channel]]; }

    /** Performs the jobs scheduled on the worker since the last call, as the host's worker thread
        would; returns how many there were. */
    int performWork();

    /** The atom:Path values of the plug-in's patch:Set messages for property in the last block. */
    juce::StringArray announcedPaths (const juce::String& property);

    /** The plug-in's own state blob, saved through its state interface. */
    juce::MemoryBlock saveBlob();

    /** Hands the plug-in blob as its saved state through its state interface. */
    void restoreBlob (const juce::MemoryBlock& blob);

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);

    const juce::String pluginUri;
    const int blockSize;
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map mapFeatureData { this, mapUri };
    LV2_Worker_Schedule scheduleFeatureData { this, scheduleWork };
    int32_t maxBlockLength;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioBuffers;
    std::vector<size_t> outputPorts;
    std::vector<float> controls;
    std::map<juce::String, size_t> controlBySymbol;
    std::vector<uint64_t> controlInput, notifyOutput;
    std::vector<std::vector<uint8_t>> jobs;
};
