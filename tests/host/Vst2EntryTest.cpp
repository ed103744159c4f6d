// The VST2 entry point and the answers a VST2 host gets before and while it creates an instance.
#include "ExpectedIdentity.h"
#include "HostedState.h"
#include "NoteSpectrum.h"
#include "PluginFiles.h"
#include "SharedLibrary.h"

#include <pluginterfaces/vst2.x/aeffectx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A global, because the entry point takes a plain function pointer through which a test cannot
// pass its own data. TearDown puts 2400 back, so a changed version does not leak into the next
// test.
t_fstPtrInt hostVersion = 2400;

t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? hostVersion : 0;
}

// Loads the module and finds the entry point before each test. A test makes its own instance and
// stores it in effect, which call() and text() then use and TearDown closes.
class Vst2Entry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = sharedlibrary::open (pluginfiles::vst2Binary, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use entry
        // unchecked.
        ASSERT_NE (module, nullptr) << error;
        entry = reinterpret_cast<Entry> (sharedlibrary::symbol (module, "VSTPluginMain"));
        ASSERT_NE (entry, nullptr);
    }

    void TearDown() override
    {
        // Null when the entry point refused the host or the test ended before making an instance.
        if (effect != nullptr)
            effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        hostVersion = 2400;
    }

    t_fstPtrInt call (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, 0.0f);
    }

    std::string text (int opcode)
    {
        // Zeroed first, so an opcode the plug-in leaves unanswered reads as an empty string.
        char buffer[256] = {};
        call (opcode, 0, 0, buffer);
        return buffer;
    }

    using Entry = AEffect* (*) (audioMasterCallback);
    void* module = nullptr;
    Entry entry = nullptr;
    AEffect* effect = nullptr;
};

// Packs four characters into one integer with the first in the top byte: "stCA" is 73 74 43 41 in
// hex and becomes 0x73744341. The string needs at least four characters.
t_fstInt32 fourCharacters (const char* code)
{
    return (t_fstInt32) (((unsigned) code[0] << 24) | ((unsigned) code[1] << 16) | ((unsigned) code[2] << 8) | (unsigned) code[3]);
}
} // namespace

TEST_F (Vst2Entry, RefusesAHostThatReportsNoVersion)
{
    // Set before the entry point runs, since the plug-in asks for the version during that call.
    hostVersion = 0;
    EXPECT_EQ (entry (hostCallback), nullptr);
}

TEST_F (Vst2Entry, DescribesTheInstrument)
{
    effect = entry (hostCallback);
    ASSERT_NE (effect, nullptr);
    // The field is a signed 32-bit integer; the cast lets a code with its top bit set compare
    // equal.
    EXPECT_EQ ((std::uint32_t) effect->uniqueID, pluginCode);
    EXPECT_EQ (effect->numParams, 4);
    EXPECT_EQ (effect->numInputs, 2);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_TRUE (effect->flags & effFlagsIsSynth);
    EXPECT_TRUE (effect->flags & effFlagsHasEditor);
    EXPECT_TRUE (effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE (effect->flags & effFlagsProgramChunks);
    EXPECT_EQ (text (effGetEffectName), "Glossolaria");
    EXPECT_EQ (text (effGetProductString), "Glossolaria");
    EXPECT_EQ (text (effGetVendorString), "Harrowgate Labs");
    EXPECT_EQ (call (effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ (call (effGetVstVersion), 2400);
    // The version code 0x10002 (1.0.2) read digit group by digit group.
    EXPECT_EQ (call (effGetVendorVersion), 102);
    EXPECT_EQ (effect->version, 102);
}

TEST_F (Vst2Entry, AnswersCanDoQueriesExactly)
{
    effect = entry (hostCallback);
    ASSERT_NE (effect, nullptr);
    // In VST 2 an answer of 1 means yes, -1 no and 0 don't know. "bypass" and "Bypass" differ in
    // their answers, so the match has to be case-sensitive.
    const struct
    {
        const char* query;
        int answer;
    } cases[] = {
        { "receiveVstEvents", 1 },
        { "receiveVstMidiEvent", 1 },
        { "receiveVstMidiEvents", 1 },
        { "sendVstEvents", -1 },
        { "sendVstMidiEvent", -1 },
        { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 },
        { "conformsToWindowRules", 1 },
        { "bypass", 1 },
        { "openCloseAnyThread", -1 },
        { "midiProgramNames", 0 },
        { "Bypass", 0 },
        { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (call (effCanDo, 0, 0, const_cast<char*> (c.query)), c.answer) << c.query;
}

TEST_F (Vst2Entry, HandsOutTheVst3ComponentIdOnRequest)
{
    effect = entry (hostCallback);
    ASSERT_NE (effect, nullptr);
    // Both spellings have to work. The first code travels as the index, the second as the value,
    // and the pointer receives the 16 bytes of the ID.
    for (const char* code : { "stCA", "stCa" })
    {
        std::uint8_t id[16] = {};
        ASSERT_EQ (call (effVendorSpecific, fourCharacters (code), fourCharacters ("FUID"), id), 1) << code;
        EXPECT_EQ (hexOf (id, sizeof (id)), componentClassId);
    }
    unsigned char id[16] = {};
    // A different second code, or no place to write to, has to be answered with 0 instead of an
    // ID.
    EXPECT_EQ (call (effVendorSpecific, fourCharacters ("stCA"), fourCharacters ("FUIX"), id), 0);
    EXPECT_EQ (call (effVendorSpecific, fourCharacters ("stCA"), fourCharacters ("FUID"), nullptr), 0);
}

// A host that speaks the raw interface restores a project on the thread it made the effect on, which
// on Windows is the plug-in's message thread, and plays a note as soon as the restore returns.
TEST_F (Vst2Entry, ARestoreReturnsWithItsSound)
{
    const juce::File notes (GLOSSOLARIA_TEST_NOTES);
    const juce::String noteFile ("flute.wav");
    const int note = notespectrum::midiNoteOf (notes, noteFile);
    ASSERT_GT (note, 0) << "no " << noteFile << " in " << notes.getFullPathName() << " (target fixture_notes)";
    const double nominal = juce::MidiMessage::getMidiNoteInHertz (note);
    constexpr double rate = 44100.0;
    // 40 blocks of 512 make 20480 samples, about 0.46 s at 44100 Hz, for the measurement at the
    // end.
    constexpr int blockSize = 512, blocks = 40;

    effect = entry (hostCallback);
    ASSERT_NE (effect, nullptr);
    call (effOpen);
    // Sent directly, because call() passes 0 as the float argument, which is where the rate
    // travels.
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, (float) rate);
    call (effSetBlockSize, 0, blockSize);
    auto state = hostedstate::sampleState (notes.getChildFile (noteFile), nominal, 0.8 * nominal);
    // Nothing waits between this call and the first block, so a sound still loading when
    // effSetChunk returns would show up as silence below.
    call (effSetChunk, 0, (t_fstPtrInt) state.getSize(), state.getData());
    call (effMainsChanged, 0, 1);

    VstMidiEvent noteOn {};
    noteOn.type = kVstMidiType;
    noteOn.byteSize = (int) sizeof (noteOn);
    // Status 0x90 is a note-on on the first channel. The zeroed struct puts it at the first sample
    // of the block.
    noteOn.midiData[0] = 0x90;
    noteOn.midiData[1] = (unsigned char) note;
    noteOn.midiData[2] = 127;
    // The event list ends in an array of the host's length: here one event.
    alignas (VstEvents) unsigned char eventList[sizeof (VstEvents) + sizeof (VstEvent*)] = {};
    auto* events = reinterpret_cast<VstEvents*> (eventList);
    events->numEvents = 1;
    events->events[0] = reinterpret_cast<VstEvent*> (&noteOn);

    juce::AudioBuffer<float> output (2, blockSize * blocks);
    std::vector<float> inputs (2 * blockSize, 0.0f);
    for (int block = 0; block < blocks; ++block)
    {
        // Events belong to the block processed next, so the note is sent once, before the first
        // block, and then held.
        if (block == 0)
            call (effProcessEvents, 0, 0, events);
        float* in[] = { inputs.data(), inputs.data() + blockSize };
        // The output pointers advance by one block each time, so the blocks join into one
        // continuous recording.
        float* out[] = { output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize) };
        effect->processReplacing (effect, in, out, blockSize);
    }
    // Suspends the effect before TearDown closes it.
    call (effMainsChanged, 0, 0);

    // The tolerance of 20 cents is about 1.2 percent: for a nominal 440 Hz, a peak from about 435
    // to 445 Hz would pass.
    const auto played = notespectrum::spectralPeak (notespectrum::monoSpan (output, rate, 0.1, 0.4), rate, nominal);
    EXPECT_GT (played.amplitude, 0.01) << "the restored note is silent";
    // The state's pitch is the note's own, so the note plays the recording untransposed; a flute
    // is within a few cents of its nominal pitch.
    EXPECT_NEAR (notespectrum::cents (played.frequency, nominal), 0.0, 20.0) << played.frequency << " Hz";
}
