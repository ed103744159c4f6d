/*
 * Declares enough of the VST 3 binary interface to create, feed and play one component without the
 * SDK, then drives it as a host would. The constructor gets a component from the factory,
 * initialises it, activates its buses and asks it for its processor interface; those two pointers
 * serve the calls that follow. State and notes reach the plug-in through small host objects that
 * live on the stack for one call. restart() has to come before process(), and stop() undoes it
 * before a new setup and before release.
 */
#include "Vst3Component.h"
#include "PluginFiles.h"
#include "PluginHost.h"
#include "Vst3Abi.h"

#include <cstring>
#include <vector>

// The ABI of the interfaces a host calls and implements, declared here so the test needs no SDK. The
// namespace is named so the compiler cannot assume it sees every implementation.
namespace vst3abi
{
using tresult = std::int32_t;
using TUID = std::array<std::uint8_t, 16>;

// COM's codes on Windows, the SDK's own elsewhere.
#ifdef _WIN32
constexpr tresult kNoInterface = (tresult) 0x80004002L;
#else
constexpr tresult kNoInterface = -1;
#endif
constexpr tresult kResultOk = 0, kResultFalse = 1;

// An interface ID from its four words: on Windows a COM GUID, whose first three fields are stored
// little-endian; elsewhere every word big-endian.
constexpr TUID interfaceId (std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4)
{
    TUID id {};
#ifdef _WIN32
    // The second word is stored as two 16-bit fields, high half first, each little-endian:
    // 0xE831FF31, 0xF2D54301 becomes 31 FF 31 E8, D5 F2 01 43.
    const std::uint8_t first[8]
        = { (std::uint8_t) l1,         (std::uint8_t) (l1 >> 8),  (std::uint8_t) (l1 >> 16), (std::uint8_t) (l1 >> 24),
            (std::uint8_t) (l2 >> 16), (std::uint8_t) (l2 >> 24), (std::uint8_t) l2,         (std::uint8_t) (l2 >> 8) };
    for (int i = 0; i < 8; ++i)
        id[(size_t) i] = first[i];
#else
    // The shift runs through 24, 16, 8 and 0, so 0xE831FF31 is stored as E8 31 FF 31.
    for (int i = 0; i < 4; ++i)
    {
        id[(size_t) i] = (std::uint8_t) (l1 >> (24 - 8 * i));
        id[(size_t) (4 + i)] = (std::uint8_t) (l2 >> (24 - 8 * i));
    }
#endif
    // The last eight bytes of a GUID are a plain byte array, so these two words are big-endian on
    // every platform.
    for (int i = 0; i < 4; ++i)
    {
        id[(size_t) (8 + i)] = (std::uint8_t) (l3 >> (24 - 8 * i));
        id[(size_t) (12 + i)] = (std::uint8_t) (l4 >> (24 - 8 * i));
    }
    return id;
}

// The ID of COM's IUnknown, which VST 3 shares for its own base interface.
constexpr TUID unknownId = interfaceId (0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// These have to match the plug-in's IDs byte for byte, or it will not recognise the interface
// asked for.
constexpr TUID componentId = interfaceId (0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr TUID audioProcessorId = interfaceId (0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr TUID streamId = interfaceId (0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr TUID eventListId = interfaceId (0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

// Calls cross the module boundary by position in the virtual table, so the order of the methods in
// these classes is the contract. There is no virtual destructor, as that would add entries the
// plug-in does not have.
class FUnknown
{
public:
    virtual tresult VST3ABI_CALL queryInterface (const std::uint8_t* iid, void** object) = 0;
    virtual std::uint32_t VST3ABI_CALL addRef() = 0;
    virtual std::uint32_t VST3ABI_CALL release() = 0;
};

class IBStream : public FUnknown
{
public:
    virtual tresult VST3ABI_CALL read (void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) = 0;
    virtual tresult VST3ABI_CALL write (void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) = 0;
    virtual tresult VST3ABI_CALL seek (std::int64_t pos, std::int32_t mode, std::int64_t* result) = 0;
    virtual tresult VST3ABI_CALL tell (std::int64_t* pos) = 0;
};

// The SDK splits initialize and terminate off into a base interface; declared here directly after
// the three of FUnknown they take the same places in the table.
class IComponent : public FUnknown
{
public:
    virtual tresult VST3ABI_CALL initialize (FUnknown* context) = 0;
    virtual tresult VST3ABI_CALL terminate() = 0;
    virtual tresult VST3ABI_CALL getControllerClassId (std::uint8_t* classId) = 0;
    virtual tresult VST3ABI_CALL setIoMode (std::int32_t mode) = 0;
    virtual std::int32_t VST3ABI_CALL getBusCount (std::int32_t type, std::int32_t direction) = 0;
    // This host does not call this method or getRoutingInfo, so void* does for their structs. They
    // must stay declared, or the methods after them would move up in the table.
    virtual tresult VST3ABI_CALL getBusInfo (std::int32_t type, std::int32_t direction, std::int32_t index, void* bus) = 0;
    virtual tresult VST3ABI_CALL getRoutingInfo (void* in, void* out) = 0;
    virtual tresult VST3ABI_CALL activateBus (std::int32_t type, std::int32_t direction, std::int32_t index, std::uint8_t state) = 0;
    virtual tresult VST3ABI_CALL setActive (std::uint8_t state) = 0;
    virtual tresult VST3ABI_CALL setState (IBStream* state) = 0;
    virtual tresult VST3ABI_CALL getState (IBStream* state) = 0;
};

// Three 32-bit integers leave four bytes of padding before the double, which makes 24 bytes.
struct ProcessSetup
{
    std::int32_t processMode, symbolicSampleSize, maxSamplesPerBlock;
    double sampleRate;
};

// The flags hold one bit per channel, set when that channel is silent. The SDK has a union with
// 64-bit buffers in the last place; this host uses 32-bit samples only.
struct AudioBusBuffers
{
    std::int32_t numChannels;
    std::uint64_t silenceFlags;
    float** channelBuffers32;
};

struct NoteOnEvent
{
    std::int16_t channel, pitch;
    float tuning, velocity;
    std::int32_t length, noteId;
};

// Not a shortened note-on: there is no length, and tuning comes last, so initialisers for the two
// are not interchangeable.
struct NoteOffEvent
{
    std::int16_t channel, pitch;
    float velocity;
    std::int32_t noteId;
    float tuning;
};

struct Event
{
    enum Type : std::uint16_t
    {
        noteOnType = 0,
        noteOffType = 1
    };

    std::int32_t busIndex, sampleOffset;
    double ppqPosition;
    std::uint16_t flags, type;
    // The member in use follows from type. The fields before it take 20 bytes. With 64-bit
    // pointers the union is aligned to 8 and starts at 24 with 24 bytes, 48 in all; on 32-bit
    // Windows it starts at 20 with the note-on's 20 bytes, 40 in all.
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        // The kind that sets the union's size and alignment with the note-on: a text with its ID and
        // length. The SDK packs its one kind with a double to four bytes.
        struct
        {
            std::uint32_t typeId;
            std::int32_t noteId;
            std::uint32_t textLength;
            const char16_t* text;
        } noteExpressionText;
    };
};

class IEventList : public FUnknown
{
public:
    virtual std::int32_t VST3ABI_CALL getEventCount() = 0;
    virtual tresult VST3ABI_CALL getEvent (std::int32_t index, Event& event) = 0;
    virtual tresult VST3ABI_CALL addEvent (Event& event) = 0;
};

// What one process call gets. The pointers for parameter changes, events and context may be null
// when the host has nothing to offer.
struct ProcessData
{
    std::int32_t processMode, symbolicSampleSize, numSamples, numInputs, numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    void* inputParameterChanges;
    void* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    void* processContext;
};

// Obtained from the component through queryInterface. The reference parameters are passed as
// pointers, so they match the plug-in's side of the call.
class IAudioProcessor : public FUnknown
{
public:
    virtual tresult VST3ABI_CALL setBusArrangements (std::uint64_t* inputs, std::int32_t numIns, std::uint64_t* outputs,
                                                     std::int32_t numOuts)
        = 0;
    virtual tresult VST3ABI_CALL getBusArrangement (std::int32_t direction, std::int32_t index, std::uint64_t& arrangement) = 0;
    virtual tresult VST3ABI_CALL canProcessSampleSize (std::int32_t symbolicSampleSize) = 0;
    virtual std::uint32_t VST3ABI_CALL getLatencySamples() = 0;
    virtual tresult VST3ABI_CALL setupProcessing (ProcessSetup& setup) = 0;
    virtual tresult VST3ABI_CALL setProcessing (std::uint8_t state) = 0;
    virtual tresult VST3ABI_CALL process (ProcessData& data) = 0;
    virtual std::uint32_t VST3ABI_CALL getTailSamples() = 0;
};

#if defined(_WIN32) && ! defined(_WIN64)
// A different size would make the plug-in read fields at the wrong offsets, so a mismatch stops
// the build.
static_assert (sizeof (Event) == 40 && sizeof (ProcessSetup) == 24 && sizeof (AudioBusBuffers) == 24, "the SDK's layout on 32-bit Windows");
#else
static_assert (sizeof (Event) == 48 && sizeof (ProcessSetup) == 24 && sizeof (AudioBusBuffers) == 24, "the SDK's 64-bit layout");
#endif
} // namespace vst3abi

using namespace vst3abi;

namespace
{
/** An object of the host's for the plug-in to use during one call: it lives on the host's stack,
    so its reference count is never the plug-in's to end. */
template<typename Interface>
class HostObject : public Interface
{
public:
    explicit HostObject (const TUID& interfaceOfIt) : ownId (interfaceOfIt) { }

    tresult VST3ABI_CALL queryInterface (const std::uint8_t* iid, void** object) override
    {
        // Knows two IDs, the base interface and its own. With single inheritance both live at the
        // same address, so one pointer serves for either.
        if (std::memcmp (iid, unknownId.data(), 16) == 0 || std::memcmp (iid, ownId.data(), 16) == 0)
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // A constant count that never reaches zero: the object goes away with its scope, whatever the
    // plug-in adds or releases.
    std::uint32_t VST3ABI_CALL addRef() override { return 1; }
    std::uint32_t VST3ABI_CALL release() override { return 1; }

private:
    // A reference, so the ID must outlive the object; the constants above do.
    const TUID& ownId;
};

/** A stream over memory, read from its start or written at its end. */
class MemoryStream final : public HostObject<IBStream>
{
public:
    explicit MemoryStream (juce::MemoryBlock initial = {}) : HostObject (streamId), data (std::move (initial)) { }

    tresult VST3ABI_CALL read (void* buffer, std::int32_t numBytes, std::int32_t* numBytesRead) override
    {
        // Cut to what is left: asking for 100 bytes with 30 remaining copies 30. At the end the
        // count is 0 and the result still kResultOk, so the reader learns of the end from
        // numBytesRead.
        const auto count = (std::int32_t) std::min<std::int64_t> (numBytes, (std::int64_t) data.getSize() - position);
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return kResultOk;
    }

    tresult VST3ABI_CALL write (void* buffer, std::int32_t numBytes, std::int32_t* numBytesWritten) override
    {
        // Appends wherever position stands, then moves position to the new end.
        data.append (buffer, (size_t) numBytes);
        position = (std::int64_t) data.getSize();
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }

    tresult VST3ABI_CALL seek (std::int64_t pos, std::int32_t mode, std::int64_t* result) override
    {
        // Mode 0 counts from the start, 1 from the current position, and other values from the
        // end.
        const std::int64_t origin = mode == 0 ? 0 : mode == 1 ? position : (std::int64_t) data.getSize();
        // A target outside the data is refused and position stays put: at 40, a relative seek by
        // -50 would give -10. The end itself is allowed.
        if (origin + pos < 0 || origin + pos > (std::int64_t) data.getSize())
            return kResultFalse;
        position = origin + pos;
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }

    tresult VST3ABI_CALL tell (std::int64_t* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    // Public, so that getState() can take the bytes once the plug-in has written them.
    juce::MemoryBlock data;

private:
    std::int64_t position = 0;
};

// The notes for one process call: the host fills it with addNote, and the plug-in reads it through
// getEventCount and getEvent.
class EventList final : public HostObject<IEventList>
{
public:
    EventList() : HostObject (eventListId) { }

    std::int32_t VST3ABI_CALL getEventCount() override { return (std::int32_t) events.size(); }

    tresult VST3ABI_CALL getEvent (std::int32_t index, Event& event) override
    {
        if (index < 0 || index >= getEventCount())
            return kResultFalse;
        event = events[(size_t) index];
        return kResultOk;
    }

    tresult VST3ABI_CALL addEvent (Event& event) override
    {
        events.push_back (event);
        return kResultOk;
    }

    void addNote (Event::Type type, int key)
    {
        // Zeroed, so the note goes to event bus 0 at the block's first sample. The -1 below is the
        // note ID, meaning none; the note-on has velocity 1, the maximum.
        Event event {};
        event.type = type;
        if (type == Event::noteOnType)
            event.noteOn = { 0, (std::int16_t) key, 0.0f, 1.0f, 0, -1 };
        else
            event.noteOff = { 0, (std::int16_t) key, 0.0f, -1, 0.0f };
        events.push_back (event);
    }

private:
    std::vector<Event> events;
};

// A module also lists classes of other kinds, such as edit controllers, so the category picks the
// one to create.
std::array<std::uint8_t, 16> componentClass (const Vst3Factory& factory)
{
    for (const auto& info : factory.classes)
        if (info.category == "Audio Module Class")
            return info.classId;
    return {};
}
} // namespace

// The plug-in's objects' dynamic types live in the module, out of the sanitizer's sight.
__attribute__ ((no_sanitize ("vptr"))) Vst3Component::Vst3Component() : factory (pluginfiles::vst3Binary)
{
    // The factory is a member, so it is destroyed only after the destructor's body has released
    // what came from it.
    component = factory.createInstance (componentClass (factory), componentId);
    auto* made = static_cast<IComponent*> (component);
    if (made == nullptr)
    {
        problem = "the factory made no component";
        return;
    }
    // The component has to be initialised before its other methods are used. On failure processor
    // stays null, which is what isValid() tests.
    if (made->initialize (nullptr) != kResultOk)
    {
        problem = "the component did not initialise";
        return;
    }
    // Buses start inactive: the host turns on the stereo input and output and the note input.
    enum : std::int32_t
    {
        audioBus = 0,
        eventBus = 1,
        input = 0,
        output = 1
    };
    // Buses are activated while the component is still inactive; restart() activates the component
    // itself later.
    made->activateBus (audioBus, input, 0, 1);
    made->activateBus (audioBus, output, 0, 1);
    made->activateBus (eventBus, input, 0, 1);
    // A successful query hands out a reference of its own, so the destructor releases processor
    // separately from component.
    if (made->queryInterface (audioProcessorId.data(), &processor) != kResultOk)
    {
        problem = "the component is no audio processor";
        return;
    }
    // Kept as the frame into which restore() puts a blob.
    firstState = getState();
}

__attribute__ ((no_sanitize ("vptr"))) Vst3Component::~Vst3Component()
{
    // Processing stops first, then the processor reference goes, and the component is terminated
    // before its own reference is released.
    if (processor != nullptr)
    {
        stop();
        static_cast<IAudioProcessor*> (processor)->release();
    }
    if (auto* made = static_cast<IComponent*> (component))
    {
        made->terminate();
        made->release();
    }
}

__attribute__ ((no_sanitize ("vptr"))) juce::MemoryBlock Vst3Component::getState()
{
    MemoryStream stream;
    static_cast<IComponent*> (component)->getState (&stream);
    return stream.data;
}

__attribute__ ((no_sanitize ("vptr"))) void Vst3Component::restore (const juce::MemoryBlock& blob)
{
    // The frame is the state from construction, not the current one, so repeated restores do not
    // build on each other.
    MemoryStream stream (PluginHost::vst3StateWith (firstState, blob));
    static_cast<IComponent*> (component)->setState (&stream);
}

juce::MemoryBlock Vst3Component::save()
{
    return PluginHost::blobInVst3State (getState());
}

__attribute__ ((no_sanitize ("vptr"))) void Vst3Component::stop()
{
    // Makes repeated calls harmless, and lets restart() call this before anything was started.
    if (! active)
        return;
    // The reverse of the order in restart(): processing ends before the component is deactivated.
    static_cast<IAudioProcessor*> (processor)->setProcessing (0);
    static_cast<IComponent*> (component)->setActive (0);
    active = false;
}

__attribute__ ((no_sanitize ("vptr"))) void Vst3Component::restart (double rate, int blockSize)
{
    stop();
    // The two zeros select realtime mode and 32-bit samples; process() passes the same values.
    ProcessSetup setup { 0, 0, blockSize, rate };
    auto* audio = static_cast<IAudioProcessor*> (processor);
    // Setup is allowed only while the component is inactive, which is why stop() comes first and
    // setActive and setProcessing follow.
    audio->setupProcessing (setup);
    static_cast<IComponent*> (component)->setActive (1);
    audio->setProcessing (1);
    active = true;
}

__attribute__ ((no_sanitize ("vptr"))) void Vst3Component::process (juce::AudioBuffer<float>& output, int noteOn, int noteOff)
{
    EventList events;
    // As in a retrigger of the same key, the old note has to end before the new one starts, so the
    // note-off is listed first.
    if (noteOff >= 0)
        events.addNote (Event::noteOffType, noteOff);
    if (noteOn >= 0)
        events.addNote (Event::noteOnType, noteOn);

    const int length = output.getNumSamples();
    std::vector<float> silence ((size_t) (2 * length), 0.0f);
    float* inputChannels[] = { silence.data(), silence.data() + length };
    float* outputChannels[] = { output.getWritePointer (0), output.getWritePointer (1) };
    // Two channels per bus, with the silence flags at 0, so no channel is announced as silent.
    AudioBusBuffers inputs { 2, 0, inputChannels }, outputs { 2, 0, outputChannels };
    // One audio bus each way, no parameter changes, no output events and no context. The length
    // must not exceed the block size given to restart().
    ProcessData data { 0, 0, length, 1, 1, &inputs, &outputs, nullptr, nullptr, &events, nullptr, nullptr };
    static_cast<IAudioProcessor*> (processor)->process (data);
}
