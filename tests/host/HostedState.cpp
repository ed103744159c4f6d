/*
 * Makes the input for restoring a sample into the hosted plug-in: a WAV file with a known tone,
 * and a state blob that names it. The blob holds only the file's path, so the file must exist
 * until the plug-in has read it. The caller deletes it afterwards.
 */
#include "HostedState.h"

namespace hostedstate
{
juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock sampleState (const juce::File& sample, double pitch, double resolution)
{
    juce::XmlElement state ("Glossolaria");
    state.setAttribute ("SamplePitch", juce::String (pitch));
    state.setAttribute ("FrequencyResolution", juce::String (resolution));
    state.setAttribute ("LastSamplePath", sample.getFullPathName());
    state.setAttribute ("Reverse", "0");
    return blobOf (state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

juce::File writeHarmonicTone (double frequency, double seconds, double rate)
{
    const auto file = juce::File::createTempFile (".wav");
    juce::AudioBuffer<float> tone (1, (int) (seconds * rate));
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * frequency * i / rate;
        // The three partials peak together at i = 0, at 0.4 + 0.2 + 0.1 = 0.7, so the tone stays
        // below full scale.
        tone.setSample (0, i, (float) (0.4 * std::cos (w) + 0.2 * std::cos (2.0 * w) + 0.1 * std::cos (3.0 * w)));
    }
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 24, {}, 0));
    // The writer now owns the stream and deletes it, so the pointer here must let go. The writer's
    // destruction on return completes the file before the caller uses it.
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

juce::File writeLongTone()
{
    // 21 s at 8000 Hz are 168000 samples, against 926100 at 44100 Hz; the highest partial, 660 Hz,
    // is still far below the 4000 Hz limit.
    return writeHarmonicTone (220.0, 21.0, 8000.0);
}
} // namespace hostedstate
