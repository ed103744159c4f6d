/*
 * Plays the part of an LV2 host around one plug-in instance, using lilv to load and call it. The
 * constructor prepares the features, instantiates the plug-in, connects its ports to buffers this
 * object owns and activates it; the calls that reach the plug-in need that to have succeeded. Each
 * block starts with a freshly written control input sequence and leaves the plug-in's messages in
 * the notify buffer, where they can be read until the next block. Worker jobs only queue up during
 * a call and run when the caller asks for them. State passes in and out as a single base64 text.
 */
#include "Lv2Instance.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <cmath>

namespace
{
// The buffers of this size are vectors of uint64_t, 8192 elements each, because atoms must be
// aligned to 8 bytes.
constexpr size_t sequenceBytes = 1 << 16;

const juce::String stateKeySuffix (":StateString");

// The plug-in stores one value: its blob as text.
LV2_State_Status storeValue (LV2_State_Handle handle, uint32_t, const void* value, size_t, uint32_t, uint32_t)
{
    *static_cast<juce::String*> (handle) = juce::String::fromUTF8 (static_cast<const char*> (value));
    // The string holds its own copy, so the plug-in may free its value after the call. The size is
    // ignored, so the text must end in a zero byte, and a second stored value would replace the
    // first.
    return LV2_STATE_SUCCESS;
}

// Owns the text for the whole restore, since retrieveValue hands out a pointer into it rather than
// a copy.
struct RetrieveContext
{
    LV2_URID stateKey, stringType;
    juce::String text;
};

// Answers a single key and returns null for others, which tells the plug-in that no such value was
// saved. The size counts the terminating zero: a text of 4 bytes is reported as 5.
const void* retrieveValue (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto& context = *static_cast<RetrieveContext*> (handle);
    if (key != context.stateKey)
        return nullptr;
    *size = context.text.getNumBytesAsUTF8() + 1;
    *type = context.stringType;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return context.text.toRawUTF8();
}

// Accepts a job's response but does not pass it on to the plug-in's work_response.
LV2_Worker_Status ignoreResponse (LV2_Worker_Respond_Handle, uint32_t, const void*)
{
    return LV2_WORKER_SUCCESS;
}
} // namespace

Lv2Instance::Lv2Instance (const juce::File& bundle, const juce::String& uri, double sampleRate, int blockSizeToUse)
    : pluginUri (uri),
      blockSize (blockSizeToUse),
      maxBlockLength (blockSizeToUse)
{
    // The option holds the address of maxBlockLength, not its value, so that has to be a member
    // that lives as long as the instance. The zeroed second entry marks the end of the array.
    options = { { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    // These entries point into this object and into the options array, and featureList points into
    // this vector in turn. Neither vector may be resized afterwards, as the lists are used again
    // when state is saved and restored.
    features = { { LV2_URID__map, &mapFeatureData },
                 { LV2_OPTIONS__options, options.data() },
                 { LV2_BUF_SIZE__boundedBlockLength, nullptr },
                 { LV2_WORKER__schedule, &scheduleFeatureData } };
    for (const auto& feature : features)
        featureList.push_back (&feature);
    // LV2 finds the end of the feature list by this null pointer.
    featureList.push_back (nullptr);

    world = lilv_world_new();
    // The slash at the end is required: lilv expects a bundle's URI to name a directory that way.
    auto* bundleNode = lilv_new_file_uri (world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
    lilv_world_load_bundle (world, bundleNode);
    lilv_node_free (bundleNode);
    auto* uriNode = lilv_new_uri (world, uri.toRawUTF8());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    // Leaving here, or after a failed instantiation, keeps instance null, so isValid is false and
    // the destructor frees only the world.
    if (plugin == nullptr)
        return;
    instance = lilv_plugin_instantiate (plugin, sampleRate, featureList.data());
    if (instance == nullptr)
        return;

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (numPorts);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    // All buffers get their final size before any port is connected, because the plug-in keeps the
    // raw addresses. Growing one later would leave it with dangling pointers.
    controls.assign (numPorts, 0.0f);
    audioBuffers.assign (numPorts, std::vector<float> ((size_t) blockSize, 0.0f));
    controlInput.assign (sequenceBytes / sizeof (uint64_t), 0);
    notifyOutput.assign (sequenceBytes / sizeof (uint64_t), 0);

    const auto isA = [this, plugin] (const LilvPort* port, const char* kind)
    {
        auto* node = lilv_new_uri (world, kind);
        const bool result = lilv_port_is_a (plugin, port, node);
        lilv_node_free (node);
        return result;
    };
    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        if (isA (port, LV2_CORE__AudioPort))
        {
            // Audio inputs get a buffer too, which stays silent. Outputs are noted in order of
            // port index, which makes output (0) the first audio output of the plug-in.
            lilv_instance_connect_port (instance, index, audioBuffers[index].data());
            if (isA (port, LV2_CORE__OutputPort))
                outputPorts.push_back (index);
        }
        else if (isA (port, LV2_CORE__ControlPort))
        {
            // lilv reports NaN for a port that declares no default; such a control starts at 0.
            controls[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            controlBySymbol[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = index;
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
        else
        {
            // Whatever is neither audio nor control is taken for an atom port. Inputs of this kind
            // share one buffer and outputs share the other.
            const bool isInput = isA (port, LV2_CORE__InputPort);
            lilv_instance_connect_port (instance, index, isInput ? controlInput.data() : notifyOutput.data());
        }
    }
    lilv_instance_activate (instance);
}

Lv2Instance::~Lv2Instance()
{
    if (instance != nullptr)
    {
        // The instance is deactivated before it is freed, and freed before the world that its
        // plug-in's description belongs to.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

LV2_URID Lv2Instance::map (const juce::String& uri)
{
    const auto key = uri.toStdString();
    const auto found = urids.find (key);
    if (found != urids.end())
        return found->second;
    // Numbering starts at 1, because LV2 reserves 0 for no URID. Entries are not removed, so the
    // size of the map gives a number not yet used, and a URI keeps its number for the life of this
    // object.
    const auto urid = (LV2_URID) urids.size() + 1;
    urids.emplace (key, urid);
    return urid;
}

LV2_URID Lv2Instance::mapUri (LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Instance*> (handle)->map (juce::String::fromUTF8 (uri));
}

LV2_Worker_Status Lv2Instance::scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    // The bytes are copied, since the plug-in's pointer is valid only during this call. The job
    // waits in the queue until performWork.
    static_cast<Lv2Instance*> (handle)->jobs.emplace_back (bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

float* Lv2Instance::control (const juce::String& symbol)
{
    // The pointer leads to the very float the port is connected to, so a value written through it
    // is what the plug-in reads in the next block.
    const auto found = controlBySymbol.find (symbol);
    return found != controlBySymbol.end() ? &controls[found->second] : nullptr;
}

void Lv2Instance::run (const std::function<void (LV2_Atom_Forge&)>& writeMessages)
{
    // Setting the buffer anew makes the forge write from its start, so messages of the previous
    // block are not sent again. The callback must run between the sequence head and the pop, as
    // events add to the size of the open sequence.
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &mapFeatureData);
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlInput.data()), sequenceBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    if (writeMessages)
        writeMessages (forge);
    lv2_atom_forge_pop (&forge, &sequence);

    auto* notify = reinterpret_cast<LV2_Atom*> (notifyOutput.data());
    // Before each block an atom output has to state its capacity as a Chunk, here 65536 - 8 =
    // 65528 bytes. It also wipes the previous block's sequence type, so old messages are not read
    // as new.
    notify->type = map (LV2_ATOM__Chunk);
    notify->size = (uint32_t) (sequenceBytes - sizeof (LV2_Atom));
    lilv_instance_run (instance, (uint32_t) blockSize);
}

void Lv2Instance::runSettingPath (const juce::String& property, const juce::String& path)
{
    run (
        [&] (LV2_Atom_Forge& forge)
        {
            // An event is a time followed by an atom, so the frame time has to be written before
            // the object.
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, map (property));
            lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
            // The length leaves out the terminating zero, which the forge adds itself.
            lv2_atom_forge_path (&forge, path.toRawUTF8(), (uint32_t) path.getNumBytesAsUTF8());
            lv2_atom_forge_pop (&forge, &object);
        });
}

void Lv2Instance::runAskingForProperties()
{
    run (
        [&] (LV2_Atom_Forge& forge)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
        });
}

void Lv2Instance::runNoteOn (int key)
{
    run (
        [&] (LV2_Atom_Forge& forge)
        {
            const uint8_t noteOn[] = { 0x90, (uint8_t) key, 127 };
            lv2_atom_forge_frame_time (&forge, 0);
            // Only the atom's head is written here; the three MIDI bytes follow, and
            // lv2_atom_forge_write pads them to 8 so that the next event would be aligned.
            lv2_atom_forge_atom (&forge, sizeof (noteOn), map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn));
        });
}

int Lv2Instance::performWork()
{
    const auto* worker = static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (instance, LV2_WORKER__interface));
    if (worker == nullptr)
        return 0;
    // The queue is emptied before the jobs run, so a job that schedules another adds it for the
    // next call instead of changing the list being walked.
    const auto pending = std::move (jobs);
    jobs.clear();
    for (const auto& job : pending)
        worker->work (lilv_instance_get_handle (instance), ignoreResponse, nullptr, (uint32_t) job.size(), job.data());
    return (int) pending.size();
}

juce::StringArray Lv2Instance::announcedPaths (const juce::String& property)
{
    juce::StringArray paths;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (notifyOutput.data());
    // If the plug-in wrote no sequence, the type is still the Chunk that run put there, and there
    // is nothing to walk.
    if (sequence->atom.type != map (LV2_ATOM__Sequence))
        return paths;
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != map (LV2_ATOM__Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        const LV2_Atom* key = nullptr;
        const LV2_Atom* value = nullptr;
        // A key the object lacks leaves its pointer null, so the condition below tests each
        // pointer before it reads the type.
        lv2_atom_object_get (object, map (LV2_PATCH__property), &key, map (LV2_PATCH__value), &value, 0);
        if (object->body.otype == map (LV2_PATCH__Set) && key != nullptr && key->type == map (LV2_ATOM__URID)
            && reinterpret_cast<const LV2_Atom_URID*> (key)->body == map (property) && value != nullptr
            && value->type == map (LV2_ATOM__Path))
            paths.add (juce::String::fromUTF8 (static_cast<const char*> (LV2_ATOM_BODY_CONST (value))));
    }
    return paths;
}

juce::MemoryBlock Lv2Instance::saveBlob()
{
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    juce::String text;
    state->save (lilv_instance_get_handle (instance), storeValue, &text, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data());
    juce::MemoryBlock blob;
    // This reads JUCE's own base64 form, the one toBase64Encoding writes in restoreBlob, so a
    // saved blob can be handed back unchanged.
    blob.fromBase64Encoding (text);
    return blob;
}

void Lv2Instance::restoreBlob (const juce::MemoryBlock& blob)
{
    const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    // The context sits on the stack, which is enough because the plug-in retrieves its values
    // before restore returns.
    RetrieveContext context { map (pluginUri + stateKeySuffix), map (LV2_ATOM__String), blob.toBase64Encoding() };
    state->restore (lilv_instance_get_handle (instance), retrieveValue, &context, 0, featureList.data());
}
