#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** State blobs and sample files for driving the hosted plug-in. */
namespace hostedstate
{
/** Our state blob around an XML text: magic, length, text, zero byte. */
juce::MemoryBlock blobOf (const juce::String& xml);

/** A state that loads the given sample with the given pitch and resolution. */
juce::MemoryBlock sampleState (const juce::File& sample, double pitch, double resolution);

/** A tone of frequency with harmonics of amplitude 0.4, 0.2 and 0.1, seconds long at rate, in a new
    temporary WAV file: CTest runs tests in parallel, so each caller gets its own file. */
juce::File writeHarmonicTone (double frequency = 220.0, double seconds = 1.0, double rate = 44100.0);

/** 21 s of the 220 Hz tone at 8 kHz: longer than the 20 s the job asks about, cheap to analyse. */
juce::File writeLongTone();
} // namespace hostedstate
