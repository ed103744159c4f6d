#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The instrument's synthesiser: blocks are split exactly at MIDI events, and when every voice
    sounds a new note takes the voice that has sounded longest, whatever its pitch. */
class GlossolariaSynthesiser : public juce::Synthesiser
{
public:
    /** An empty synthesiser that renders up to each event's exact sample position. */
    GlossolariaSynthesiser();

protected:
    /** The voice with the oldest note-on among those that can play the sound, or null if none can. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

    /** Renders only the voices holding a note: a silent voice costs no call. */
    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;

    using juce::Synthesiser::renderVoices;
};
