// Every pair of the calls a host may make into one instance from two threads at once: each call
// returns, the sound afterwards is that of the last state, and a save is never a mix of two states.
#include "ConcurrentCalls.h"
#include "InstrumentProbe.h"
#include "ToneStates.h"

#include "tests/gui/MessagePump.h"
#include "tests/host/NoteSpectrum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// How long each call of a pair is repeated; a step that has begun is finished, so a run can take
// longer.
constexpr auto pairTime = 250ms;
constexpr double startRate = 44100.0, otherRate = 48000.0;

/** The saved forms of the states the calls may leave, shared by every pair. */
struct KnownStates
{
    // Must stay the first member: the initialisers below use it, and members are initialised in
    // the order of their declaration.
    ToneStates tones;
    juce::MemoryBlock first = tones.stateOf (220.0), second = tones.stateOf (330.0), firstReversed = tones.stateOf (220.0, true);
    // Saves are compared with what the processor itself writes after restoring a state, not with
    // the bytes that were restored.
    juce::MemoryBlock savedFirst = savedForm (first), savedSecond = savedForm (second), savedFirstReversed = savedForm (firstReversed);

    static juce::MemoryBlock savedForm (const juce::MemoryBlock& state)
    {
        GlossolariaAudioProcessor scratch;
        scratch.setStateInformation (state.getData(), (int) state.getSize());
        juce::MemoryBlock saved;
        scratch.getStateInformation (saved);
        return saved;
    }
};

KnownStates& known()
{
    // Built once, when the first Instance is made, which is before that test starts its threads.
    static KnownStates states;
    return states;
}

/** One instance, prepared at the start rate with the first state restored, and what the calls saw. */
struct Instance
{
    Instance()
    {
        processor.setStateInformation (known().first.getData(), (int) known().first.getSize());
        processor.prepareToPlay (startRate, 512);
    }

    GlossolariaAudioProcessor processor;
    // Atomic because a call's thread writes it and the test reads it.
    std::atomic<double> preparedRate { startRate };
    std::atomic<int> mixedSaves { 0 }, saves { 0 };
    // The states a save may show. The first is there from the start, and a call that can lead to
    // another adds it in its prepare function, before the threads run; after that the list is only
    // read and needs no lock.
    std::vector<const juce::MemoryBlock*> savable { &known().savedFirst };
};

/** What a host does with one entry point, over and over. */
struct Call
{
    const char* name;
    void (*prepare) (Instance&); // before the threads start
    // The round counts from 0 on each thread, also when a call is paired with itself.
    void (*step) (Instance&, int round);
    bool messageThread = false; // the editor lives there
};

const Call calls[] = {
    { "restore",
      [] (Instance& instance) { instance.savable.push_back (&known().savedSecond); },
      [] (Instance& instance, int round)
      {
          // Round 0 restores the second state, because the instance already holds the first and
          // restoring that would change nothing.
          const auto& state = round % 2 == 0 ? known().second : known().first;
          instance.processor.setStateInformation (state.getData(), (int) state.getSize());
      } },
    { "save",
      [] (Instance&) { },
      [] (Instance& instance, int)
      {
          juce::MemoryBlock saved;
          instance.processor.getStateInformation (saved);
          ++instance.saves;
          // A save is whole if it equals one of the allowed forms byte for byte. Paired with
          // restore, it must be the first or the second state; a blend of the two matches neither
          // and is counted.
          bool whole = false;
          for (const auto* savable : instance.savable)
              whole = whole || saved == *savable;
          if (! whole)
              ++instance.mixedSaves;
      } },
    { "prepareToPlay",
      [] (Instance&) { },
      [] (Instance& instance, int round)
      {
          const double rate = round % 2 == 0 ? otherRate : startRate;
          // Rate and block size alternate with different periods, so the first four rounds cover
          // every combination: 48000 with 256, 44100 with 1024, 48000 with 1024 and 44100 with
          // 256.
          instance.processor.prepareToPlay (rate, round % 3 == 0 ? 256 : 1024);
          // Stored once the prepare has returned; the test prepares at this rate again before it
          // listens.
          instance.preparedRate = rate;
      } },
    { "releaseResources", [] (Instance&) { }, [] (Instance& instance, int) { instance.processor.releaseResources(); } },
    { "processBlock",
      [] (Instance&) { },
      [] (Instance& instance, int round)
      {
          juce::AudioBuffer<float> buffer (2, 256);
          juce::MidiBuffer midi;
          midi.addEvent (juce::MidiMessage::noteOn (1, 60 + round % 12, (juce::uint8) 100), 0);
          // Releases the note started six rounds earlier: round 6 ends note 60, which round 0
          // began. Notes therefore overlap across blocks.
          midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (round + 6) % 12), 128);
          const juce::ScopedLock lock (instance.processor.getCallbackLock());
          instance.processor.processBlock (buffer, midi);
      } },
    { "hostParameter",
      [] (Instance& instance) { instance.savable.push_back (&known().savedFirstReversed); },
      [] (Instance& instance, int round) { instance.processor.getParameters()[3]->setValue (round % 2 == 0 ? 1.0f : 0.0f); } },
    { "editor",
      [] (Instance&) { },
      [] (Instance& instance, int)
      {
          // Owned here, so the editor is closed at the end of each step and the next one opens a
          // new one.
          std::unique_ptr<juce::AudioProcessorEditor> editor (instance.processor.createEditorIfNeeded());
          pumpFor (5);
          instance.processor.analyzeSample();
          pumpFor (5);
      },
      true },
    { "programs",
      [] (Instance&) { },
      [] (Instance& instance, int round)
      {
          auto& processor = instance.processor;
          // The lower limit of 1 avoids a division by zero if the processor reports no programs.
          processor.setCurrentProgram (round % std::max (1, processor.getNumPrograms()));
          processor.changeProgramName (processor.getCurrentProgram(), processor.getProgramName (0));
      } },
};

struct CallPair
{
    // Both point into the static calls table, so a pair can be copied freely and stays valid for
    // the whole run.
    const Call* first;
    const Call* second;
};

// The second call starts at the first one itself, so each unordered pair appears once and a call
// also meets itself. Eight calls give 36 pairs; the editor with itself is left out because there
// is only one message thread, which leaves 35.
std::vector<CallPair> everyPair()
{
    std::vector<CallPair> pairs;
    for (const auto& first : calls)
        for (const auto* second = &first; second != std::end (calls); ++second)
            if (! (first.messageThread && second->messageThread))
                pairs.push_back ({ &first, second });
    return pairs;
}

void PrintTo (const CallPair& pair, std::ostream* os)
{
    *os << pair.first->name << " & " << pair.second->name;
}

std::function<void()> repeated (const Call& call, Instance& instance)
{
    // Both references must outlive the threads: the call lies in the static table, and the test
    // joins the threads before its instance goes.
    return [&call, &instance]
    {
        int round = 0;
        concurrentcalls::repeatFor (pairTime, [&] { call.step (instance, round++); });
    };
}

class EntryPointPairs : public ::testing::TestWithParam<CallPair>
{
};
} // namespace

TEST_P (EntryPointPairs, ReturnTuneAndSaveWholeStates)
{
    const auto& pair = GetParam();
    Instance instance;
    auto& processor = instance.processor;
    pair.first->prepare (instance);
    // A call paired with itself is prepared once, which keeps its state from being listed twice.
    if (pair.second != pair.first)
        pair.second->prepare (instance);

    // Picks the editor's call whichever side of the pair it is on. If neither call needs the
    // message thread this is merely the first, and the check below sends both to threads of their
    // own.
    const Call& onMessageThread = pair.second->messageThread ? *pair.second : *pair.first;
    const Call& other = &onMessageThread == pair.first ? *pair.second : *pair.first;
    if (onMessageThread.messageThread)
        concurrentcalls::callWithMessageThread (repeated (onMessageThread, instance), { repeated (other, instance) }, "a call did not return");
    else
        concurrentcalls::callWithMessageThread ({}, { repeated (*pair.first, instance), repeated (*pair.second, instance) }, "a call did not return");
    // Lets messages that the calls left in the queue be handled before the result is judged.
    pumpFor (20);

    EXPECT_EQ (instance.mixedSaves, 0) << "of " << instance.saves << " saves";
    // Which sample was left depends on the order the calls happened to run in, so the expected
    // pitch is looked up from the sample path instead of being fixed.
    const double sampleFrequency = known().tones.frequencyAt (instrumentprobe::samplePath (processor));
    ASSERT_GT (sampleFrequency, 0.0);
    EXPECT_NEAR (instrumentprobe::loudestFrequency (processor), sampleFrequency, 2.0);

    // A host prepares again before it plays; the rate is the last one it prepared.
    const double rate = instance.preparedRate;
    processor.prepareToPlay (rate, 512);
    // Note 69 is 440 Hz, scaled by how far the sample lies from its Sample Pitch. A 330 Hz tone
    // with a pitch of 330 sounds at 440 Hz; with a pitch of 220 it would sound at 660 Hz, so a mix
    // of two states is heard as a wrong note.
    const double expected = 440.0 * sampleFrequency / processor.getParameterSet().get ("Sample Pitch")->getValue();
    const auto heard = instrumentprobe::playNote (processor, rate, 69, expected);
    // Five cents at 440 Hz is about 1.3 Hz.
    EXPECT_NEAR (notespectrum::cents (heard.frequency, expected), 0.0, 5.0) << "at " << rate << " Hz";
    EXPECT_GT (heard.amplitude, 0.1);
}

// Gives names such as restore_save. GoogleTest accepts only letters, digits and underscores here
// and needs each name to be unique, which also binds the names in the calls table.
INSTANTIATE_TEST_SUITE_P (Calls, EntryPointPairs, ::testing::ValuesIn (everyPair()),
                          [] (const auto& info) { return std::string (info.param.first->name) + "_" + info.param.second->name; });
