/*
 * Adapts JUCE's synthesiser in three places: how finely blocks are split, which voice gives way,
 * and which voices are rendered.
 */
#include "GlossolariaSynthesiser.h"

GlossolariaSynthesiser::GlossolariaSynthesiser()
{
    // With a larger minimum, JUCE could handle an event some samples early.
    setMinimumRenderingSubdivisionSize (1, true);
}

juce::SynthesiserVoice* GlossolariaSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int) const
{
    juce::SynthesiserVoice* oldest = nullptr;
    for (auto* voice : voices)
        if (voice->canPlaySound (soundToPlay) && (oldest == nullptr || voice->wasStartedBefore (*oldest)))
            oldest = voice;
    return oldest;
}

void GlossolariaSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    // A releasing voice keeps its note until clearCurrentNote, so its tail is still rendered.
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() >= 0)
            voice->renderNextBlock (outputAudio, startSample, numSamples);
}
