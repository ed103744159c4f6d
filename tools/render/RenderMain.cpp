// Plays a sample through the instrument from the command line, headless, and writes the result.
//   glossolaria-render --demo [--output demo.wav]
//   glossolaria-render SAMPLE [--output out.wav] [--notes 57,60,64] [--reverse]
#include "DemoSample.h"
#include "WavFile.h"
#include "analysis/SamplePitchEstimator.h"
#include "plugin/GlossolariaAudioProcessor.h"

#include <iostream>

namespace
{
constexpr double renderRate = 48000.0;
constexpr int blockSize = 256;
// Each note takes a second, and the chord three more; the whole render is held in memory.
constexpr int longestRenderSeconds = 600;
constexpr int mostNotes = longestRenderSeconds - 3;

struct Options
{
    juce::File sample;
    juce::File output { juce::File::getCurrentWorkingDirectory().getChildFile ("glossolaria-demo.wav") };
    juce::Array<int> notes { 57, 60, 64, 69 };
    bool demo = false;
    bool reverse = false;
};

std::optional<Options> parse (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };
        if (arg == "--demo")
            options.demo = true;
        else if (arg == "--reverse")
            options.reverse = true;
        else if (arg == "--output")
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--notes")
        {
            options.notes.clear();
            for (const auto& note : juce::StringArray::fromTokens (next(), ",", ""))
                options.notes.add (juce::jlimit (0, 127, note.getIntValue()));
        }
        else if (! arg.startsWith ("--") && options.sample == juce::File())
            options.sample = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            return std::nullopt;
    }
    if (options.demo == (options.sample != juce::File()) || options.notes.isEmpty())
        return std::nullopt;
    return options;
}

// What the editor does when the user picks a file: remember it, tune pitch and resolution to it.
bool chooseSample (GlossolariaAudioProcessor& processor, const juce::File& file, bool reverse)
{
    auto& parameters = processor.getParameterSet();
    const std::string path = file.getFullPathName().toStdString();
    parameters.setData ("Last Sample Path", path.data(), path.size(), nullptr);
    parameters.set ("Reverse", reverse ? 1.0 : 0.0, nullptr);

    const double pitch = SamplePitchEstimator::estimate (processor.getFormatManager(), file);
    if (pitch <= 0.0)
        return false;
    parameters.set ("Sample Pitch", pitch, nullptr);
    parameters.set ("Frequency Resolution", 0.8 * pitch, nullptr);
    std::cout << "Sample pitch " << pitch << " Hz, analysing at " << 0.8 * pitch << " Hz resolution\n";
    return true;
}

// The length in samples of the render of this many notes.
juce::int64 renderLength (int notes)
{
    return static_cast<juce::int64> (renderRate) * (notes + 3);
}

// One note after another, each held for a second, then all of them together.
juce::AudioBuffer<float> play (GlossolariaAudioProcessor& processor, const juce::Array<int>& notes)
{
    const auto noteSamples = static_cast<juce::int64> (renderRate);
    const auto totalSamples = static_cast<int> (renderLength (notes.size()));
    juce::AudioBuffer<float> output (2, totalSamples);
    juce::AudioBuffer<float> block (2, blockSize);

    processor.prepareToPlay (renderRate, blockSize);
    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int length = std::min (blockSize, totalSamples - start);
        juce::MidiBuffer midi;
        for (int i = 0; i < notes.size(); ++i)
        {
            const juce::int64 on = i * noteSamples, off = on + noteSamples - 2400, chordOn = notes.size() * noteSamples;
            for (const auto& [position, message] : { std::pair { on, juce::MidiMessage::noteOn (1, notes[i], 0.8f) },
                                                     std::pair { off, juce::MidiMessage::noteOff (1, notes[i]) },
                                                     std::pair { chordOn, juce::MidiMessage::noteOn (1, notes[i], 0.5f) } })
                if (position >= start && position < start + length)
                    midi.addEvent (message, static_cast<int> (position - start));
        }
        block.setSize (2, length, false, false, true);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }
    processor.releaseResources();
    return output;
}

int fail (const juce::String& message)
{
    std::cerr << "glossolaria-render: " << message << "\n";
    return 1;
}

int render (const Options& options)
{
    auto sample = options.sample;
    if (options.demo)
    {
        sample = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-demo-sample.wav");
        if (! DemoSample::write (sample))
            return fail ("cannot write the demo sample to " + sample.getFullPathName());
    }

    GlossolariaAudioProcessor processor;
    if (! chooseSample (processor, sample, options.reverse))
        return fail ("cannot read a pitched sound from " + sample.getFullPathName());
    processor.analyzeSample();
    if (! processor.hasPartials())
        return fail ("the analysis of " + sample.getFullPathName() + " gave no partials");

    const auto rendered = play (processor, options.notes);
    if (! WavFile::write (rendered, renderRate, options.output))
        return fail ("cannot write " + options.output.getFullPathName());
    std::cout << "Wrote " << options.output.getFullPathName() << " (" << rendered.getNumSamples() / renderRate
              << " s, peak " << rendered.getMagnitude (0, rendered.getNumSamples()) << ")\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    const auto options = parse (args);
    if (! options)
        return fail ("usage: glossolaria-render (--demo | SAMPLE) [--output FILE.wav] [--notes 57,60,64] [--reverse]");
    if (options->notes.size() > mostNotes)
        return fail (juce::String (options->notes.size()) + " notes would render " + juce::String (options->notes.size() + 3)
                     + " s; at most " + juce::String (mostNotes) + " notes (" + juce::String (longestRenderSeconds) + " s) are rendered");

    try
    {
        return render (*options);
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory for this render");
    }
}
