/*
 * Observes a processor from outside: the text of its path parameter, the partials it hands out as
 * a copy, and the audio it renders for a single note. The note goes in as MIDI, the rendered
 * blocks are joined into one mono recording, and the spectral peak near an expected frequency is
 * measured. The processor must already be prepared at the rate passed in, since nothing here
 * prepares it.
 */
#include "InstrumentProbe.h"

#include "parameters/Parameter.h"
#include "tests/analysis/PartialMeasures.h"
#include "tests/host/NoteSpectrum.h"

#include <algorithm>

namespace instrumentprobe
{
std::string samplePath (GlossolariaAudioProcessor& processor)
{
    return processor.getParameterSet().get ("Last Sample Path")->getDisplayText();
}

double loudestFrequency (const GlossolariaAudioProcessor& processor)
{
    using partialmeasures::peakAmplitude;
    const auto partials = processor.copyPartials();
    const auto loudest = std::max_element (partials.begin(), partials.end(),
                                           [] (const auto& a, const auto& b) { return peakAmplitude (a) < peakAmplitude (b); });
    return loudest == partials.end() ? 0.0 : partialmeasures::meanFrequency (*loudest);
}

HeardNote playNote (GlossolariaAudioProcessor& processor, double rate, int note, double expected)
{
    constexpr int blockSize = 512;
    // At 48000 Hz this is 24000 frames: 46 full blocks and a last one of 448.
    const int length = static_cast<int> (0.5 * rate);
    juce::AudioBuffer<float> played (1, length);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        const int frames = std::min (blockSize, length - start);
        block.setSize (2, frames, false, false, true);
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        played.copyFrom (0, start, block, 0, 0, frames);
    }
    // The note-off goes out in an extra block that is not recorded.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (block, off);

    const auto peak = notespectrum::spectralPeak (notespectrum::monoSpan (played, rate, 0.1, 0.4), rate, expected);
    return { peak.frequency, peak.amplitude };
}
} // namespace instrumentprobe
