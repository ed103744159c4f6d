/*
 * Renders a synthesiser offline, cutting each play call into blocks and handing every block just
 * the MIDI events that fall inside it. The synthesiser outlives the call, so notes left sounding
 * by one play carry on into the next, while event positions start again from zero.
 */
#include "VoiceHarness.h"

#include "synthesis/LorisSound.h"

#include <algorithm>

VoiceHarness::VoiceHarness (int numVoices, double sampleRate, int size) : blockSize (size)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    // The synthesiser takes ownership of the voices and the sound.
    for (int index = 0; index < numVoices; ++index)
        synth.addVoice (new LorisVoice());
    synth.addSound (new LorisSound());
}

void VoiceHarness::install (double samplePitch, const Loris::PartialList& list)
{
    for (int index = 0; index < synth.getNumVoices(); ++index)
        voice (index).setPartials (samplePitch, list);
}

std::vector<double> VoiceHarness::play (const std::vector<Event>& events, int length)
{
    std::vector<double> left;
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        // With blocks of 64, a length of 100 gives 64 and 36 samples; an event at 70 lands in the
        // second at offset 6.
        const int count = std::min (blockSize, length - start);
        juce::MidiBuffer midi;
        for (const auto& event : events)
            if (event.position >= start && event.position < start + count)
                midi.addEvent (event.message, event.position - start);

        block.clear();
        synth.renderNextBlock (block, midi, 0, count);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + count);
    }
    return left;
}

LorisVoice& VoiceHarness::voice (int index)
{
    return *dynamic_cast<LorisVoice*> (synth.getVoice (index));
}

std::vector<int> VoiceHarness::soundingNotes()
{
    std::vector<int> notes;
    for (int index = 0; index < synth.getNumVoices(); ++index)
        if (synth.getVoice (index)->isVoiceActive())
            notes.push_back (synth.getVoice (index)->getCurrentlyPlayingNote());
    // Sorting hides which voice took which note.
    std::sort (notes.begin(), notes.end());
    return notes;
}
