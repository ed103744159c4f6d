#include "MidiFileBytes.h"
#include "RenderToolRun.h"
#include "SampleFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>

namespace
{
constexpr double renderRate = 48000.0;

struct Wav
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
};

std::optional<Wav> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    Wav wav;
    wav.rate = reader->sampleRate;
    wav.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&wav.audio, 0, wav.audio.getNumSamples(), 0, true, true);
    return wav;
}

// The sample format as the file's header states it: the format tag (from the extensible
// sub-format when there is one) and the bits per sample.
std::pair<int, int> headerFormat (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto word = [bytes] (std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    for (std::size_t at = 12; at + 8 <= data.getSize();)
    {
        const auto size = static_cast<std::size_t> (word (at + 4) | (word (at + 6) << 16));
        if (std::memcmp (bytes + at, "fmt ", 4) == 0)
        {
            const int tag = word (at + 8);
            return { tag == 0xfffe ? word (at + 8 + 24) : tag, word (at + 8 + 14) };
        }
        at += 8 + size + (size & 1);
    }
    return { 0, 0 };
}

// Where sound starts: the first sample that is not exactly zero, and every later one that follows
// at least a tenth of a second of exact zeros.
std::vector<int> onsets (const juce::AudioBuffer<float>& audio, double rate)
{
    const float* x = audio.getReadPointer (0);
    const int gap = static_cast<int> (0.1 * rate);
    std::vector<int> found;
    int zeros = gap;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (x[i] != 0.0f && zeros >= gap)
            found.push_back (i);
        zeros = x[i] == 0.0f ? zeros + 1 : 0;
    }
    return found;
}

float rms (const juce::AudioBuffer<float>& audio, int start, int length)
{
    return audio.getRMSLevel (0, start, std::min (length, audio.getNumSamples() - start));
}

// The frequency between the first and the last rising zero crossing of the span, each placed by
// linear interpolation.
double zeroCrossingFrequency (const float* x, int begin, int end, double rate)
{
    double first = -1.0, last = -1.0;
    int cycles = -1;
    for (int i = begin + 1; i < end; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            last = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = last;
            ++cycles;
        }
    return cycles > 0 ? cycles * rate / (last - first) : 0.0;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("render-tool-test-" + juce::Uuid().toString());
        folder = root.getChildFile ("work");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    // One second of a 220 Hz sine with short fades: its analysis is one partial.
    juce::File sineSample (const juce::String& name = "sine.wav", double seconds = 1.0, double rate = 44100.0)
    {
        const int frames = static_cast<int> (seconds * rate), fade = static_cast<int> (0.01 * rate), tone = static_cast<int> (rate);
        auto samples = samplefiles::sine (220.0, rate, frames);
        for (int i = 0; i < frames; ++i)
            samples[(std::size_t) i] *= i >= tone ? 0.0f : (float) std::min ({ 1.0, i / (double) fade, (tone - i) / (double) fade });
        return samplefiles::write (folder.getChildFile (name), { samples }, rate, 16);
    }

    // Notes 69, 81 and 57 at 0, 0.5 and 1.5 s: 480 ticks a quarter at 120 bpm, then 60 bpm from
    // tick 960 (1 s). Running status carries the note-offs (note-ons of velocity 0) and note 81's start.
    juce::File tempoChangeMidi (int type)
    {
        using midifilebytes::Event;
        const std::vector<Event> tempoMap { { 0, midifilebytes::tempo (500000) }, { 960, midifilebytes::tempo (1000000) } };
        const std::vector<Event> notes { { 0, { 0x90, 69, 100 } }, { 240, { 69, 0 } },  { 480, { 81, 100 } },
                                         { 720, { 0x80, 81, 64 } }, { 1200, { 0x90, 57, 100 } }, { 1440, { 57, 0 } } };
        if (type == 1)
            return midifilebytes::write (folder.getChildFile ("type1.mid"), 1, 480, { tempoMap, notes });
        std::vector<Event> merged { tempoMap[0], notes[0], notes[1], notes[2], notes[3], tempoMap[1], notes[4], notes[5] };
        return midifilebytes::write (folder.getChildFile ("type0.mid"), 0, 480, { merged });
    }

    RenderToolRun render (juce::StringArray args) { return RenderToolRun::start (args, folder); }

    std::optional<Wav> renderMidi (const juce::File& midi, const juce::String& output, juce::StringArray extra = {})
    {
        juce::StringArray args { sineSample().getFullPathName(), "--pitch", "220", "--midi", midi.getFullPathName(),
                                 "--bits", "32f", "--quiet", "--output", output };
        args.addArray (extra);
        const auto run = render (args);
        EXPECT_EQ (run.status, 0) << run.err;
        return readWav (folder.getChildFile (output));
    }

    juce::File root, folder;
};

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (std::size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST_F (RenderTool, MidiFileWithATempoChangePlaysEachNoteAtItsTimeAndPitch)
{
    const auto wav = renderMidi (tempoChangeMidi (1), "type1.wav");
    ASSERT_TRUE (wav.has_value());
    ASSERT_EQ (wav->rate, renderRate);
    const float* x = wav->audio.getReadPointer (0);
    const int length = wav->audio.getNumSamples();

    // Each note ends (note-off plus release) long before the next starts, so its start is the first
    // sound after silence; the three starts share the analysis' own delay, so their distances are exact.
    const auto starts = onsets (wav->audio, renderRate);
    ASSERT_EQ (starts.size(), 3u);
    EXPECT_LT (starts[0], static_cast<int> (0.02 * renderRate));
    const struct { double start; double hz; } notes[] = { { 0.0, 440.0 }, { 0.5, 880.0 }, { 1.5, 220.0 } };
    for (std::size_t i = 0; i < starts.size(); ++i)
    {
        EXPECT_EQ (starts[i] - starts[0], static_cast<int> (notes[i].start * renderRate)) << "note at " << notes[i].start << " s";
        const double hz = zeroCrossingFrequency (x, starts[i] + static_cast<int> (0.05 * renderRate),
                                                 starts[i] + static_cast<int> (0.2 * renderRate), renderRate);
        EXPECT_NEAR (hz, notes[i].hz, notes[i].hz * 0.002) << "note at " << notes[i].start << " s";
    }

    // The last note-off (2 s) is followed by its release tail, then the file ends.
    EXPECT_GT (length, static_cast<int> (2.0 * renderRate));
    EXPECT_LT (length, static_cast<int> (2.05 * renderRate));
    EXPECT_NE (x[length - 1], 0.0f);

    const auto type0 = renderMidi (tempoChangeMidi (0), "type0.wav");
    ASSERT_TRUE (type0.has_value());
    EXPECT_TRUE (sameAudio (wav->audio, type0->audio)) << "type 0 and type 1 files of the same music differ";
}

// MIDI lands on the same samples whatever the block size. (The synthesizer's own output depends a
// little on how a note is cut into blocks during its attack, so the audio is compared note by note.)
TEST_F (RenderTool, BlockSizeDoesNotMoveTheNotes)
{
    const auto midi = tempoChangeMidi (1);
    const auto one = renderMidi (midi, "block1.wav", { "--block", "1" });
    const auto largest = renderMidi (midi, "block8192.wav", { "--block", "8192" });
    ASSERT_TRUE (one.has_value() && largest.has_value());
    EXPECT_EQ (one->audio.getNumSamples(), largest->audio.getNumSamples());
    const auto starts = onsets (one->audio, renderRate);
    EXPECT_EQ (starts, onsets (largest->audio, renderRate));
    const int window = static_cast<int> (0.1 * renderRate);
    for (const int start : starts)
        for (int offset = 0; offset < 2 * window; offset += window)
            EXPECT_NEAR (rms (largest->audio, start + offset, window), rms (one->audio, start + offset, window),
                         0.02 * rms (one->audio, start + offset, window))
                << "at sample " << start + offset;
}

TEST_F (RenderTool, SavedStateRestoresTheSameInstrument)
{
    const auto sample = sineSample();
    const auto first = render ({ sample.getFullPathName(), "--pitch", "220", "--resolution", "150", "--reverse", "--notes", "60",
                                 "--quiet", "--output", "first.wav", "--save-state", "first.state" });
    ASSERT_EQ (first.status, 0) << first.err;
    const auto second = render ({ "--state", "first.state", "--notes", "60", "--quiet", "--output", "second.wav", "--save-state", "second.state" });
    ASSERT_EQ (second.status, 0) << second.err;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (folder.getChildFile ("first.state").loadFileAsData (a));
    ASSERT_TRUE (folder.getChildFile ("second.state").loadFileAsData (b));
    EXPECT_EQ (a, b);
    const auto path = sample.getFullPathName().toStdString();
    EXPECT_NE (std::string (static_cast<const char*> (a.getData()), a.getSize()).find (path), std::string::npos);
    EXPECT_EQ (folder.getChildFile ("first.wav").loadFileAsString(), folder.getChildFile ("second.wav").loadFileAsString());
}

TEST_F (RenderTool, WritesEachSampleFormat)
{
    const auto sample = sineSample();
    const struct { const char* bits; int tag; int bitsPerSample; float step; } formats[] = {
        { "32f", 3, 32, 0.0f }, { "24", 1, 24, 1.0f / (1 << 23) }, { "16", 1, 16, 1.0f / (1 << 15) }
    };
    std::optional<Wav> reference;
    for (const auto& format : formats)
    {
        const juce::String output = juce::String ("bits") + format.bits + ".wav";
        const auto run = render ({ sample.getFullPathName(), "--pitch", "220", "--notes", "69", "--quiet", "--bits", format.bits, "--output", output });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto file = folder.getChildFile (output);
        EXPECT_EQ (headerFormat (file), std::make_pair (format.tag, format.bitsPerSample)) << format.bits;
        const auto wav = readWav (file);
        ASSERT_TRUE (wav.has_value());
        if (! reference)
            reference = wav;
        ASSERT_EQ (wav->audio.getNumSamples(), reference->audio.getNumSamples()) << format.bits;
        float worst = 0.0f;
        for (int i = 0; i < wav->audio.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (wav->audio.getSample (0, i) - reference->audio.getSample (0, i)));
        EXPECT_LE (worst, format.step) << format.bits;
    }
}

TEST_F (RenderTool, RefusesBadInputWithOneLineAndLeavesNoFile)
{
    const auto sample = sineSample().getFullPathName();
    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("not audio at all");
    const auto silent = samplefiles::write (folder.getChildFile ("silent.wav"), { std::vector<float> (44100, 0.0f) }, 44100.0, 16);
    const auto badMidi = folder.getChildFile ("bad.mid");
    badMidi.replaceWithText ("MThd but nothing after");
    const auto badState = folder.getChildFile ("bad.state");
    badState.replaceWithText ("<Glossolaria nonsense");
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0).getFullPathName();
    const auto keep = folder.getChildFile ("out.wav");
    keep.replaceWithText ("an older render");

    const struct { juce::StringArray args; const char* pattern; } cases[] = {
        { { "missing.wav" }, "/missing\\.wav does not exist$" },
        { { folder.getFullPathName() }, "/work is not a regular file$" },
        { { text.getFullPathName() }, "text\\.wav is not in an audio format we read \\(WAV, AIFF, FLAC, Ogg-Vorbis\\)$" },
        { { silent.getFullPathName() }, "^no pitch found in .*silent\\.wav; give one with --pitch HZ$" },
        { { sample, "--midi", badMidi.getFullPathName() }, "bad\\.mid is not a standard MIDI file, or it is damaged$" },
        { { sample, "--midi", "missing.mid" }, "missing\\.mid does not exist$" },
        { { sample, "--output", "no/such/folder/out.wav" }, "^cannot write .*out\\.wav: the folder .* does not exist$" },
        { { sample, "--output", folder.getFullPathName() }, "^cannot write .*: it is a folder$" },
        { { sample, "--plot", "no/such/plot.png" }, "^cannot write .*plot\\.png: the folder" },
        { { sample, "--block", "0" }, "^--block 0 is out of range: 1 to 8192 samples$" },
        { { sample, "--block", "8193" }, "^--block 8193 is out of range" },
        { { sample, "--block", "2.5" }, "^--block 2\\.5 is not a whole number of samples$" },
        { { sample, "--rate", "1000" }, "^--rate 1000 is out of range: 8000 to 384000 Hz$" },
        { { sample, "--rate" }, "^--rate needs a value$" },
        { { sample, "--bits", "20" }, "^--bits 20 is not one of 16, 24, 32f$" },
        { { sample, "--pitch", "abc" }, "^--pitch: 'abc' is not a number$" },
        { { sample, "--resolution", "1e9" }, "^--resolution 1e9 is out of range" },
        { { sample, "--notes", "60,128" }, "^--notes: '128' is not a MIDI note number \\(0 to 127\\)$" },
        { { sample, "--fast" }, "^unknown option --fast \\(glossolaria-render --help lists the options\\)$" },
        { { sample, "--demo" }, "^--demo, SAMPLE and --state exclude each other$" },
        { { "--output", "x.wav" }, "^nothing to play" },
        { { "--state", badState.getFullPathName() }, "bad\\.state is not a saved Glossolaria state naming a sample$" },
        { { longSample, "--pitch", "220" }, "^declined .*long\\.wav for its length: 21\\.00 s is longer than 20 s \\(--allow-long loads it\\)$" },
    };

    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size();
    for (const auto& c : cases)
    {
        // The case's own arguments come last, so that an option without its value stays at the end.
        juce::StringArray args { "--save-state", "never.state", "--quiet" };
        if (! c.args.contains ("--output"))
            args.addArray ({ "--output", keep.getFullPathName() });
        if (! c.args.contains ("--plot"))
            args.addArray ({ "--plot", "never.png" });
        args.addArray (c.args);
        const auto run = render (args);
        const auto what = args.joinIntoString (" ");
        EXPECT_EQ (run.status, 1) << what;
        const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
        ASSERT_EQ (lines.size(), 1) << what << "\n" << run.err;
        EXPECT_TRUE (lines[0].startsWith ("glossolaria-render: ")) << lines[0];
        EXPECT_TRUE (std::regex_search (lines[0].fromFirstOccurrenceOf (": ", false, false).toStdString(), std::regex (c.pattern)))
            << what << "\n" << lines[0];
        EXPECT_EQ (keep.loadFileAsString(), "an older render") << what;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), before) << what;
    }
}

TEST_F (RenderTool, AllowLongLoadsASampleOfMoreThanTwentySeconds)
{
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0);
    const auto run = render ({ longSample.getFullPathName(), "--pitch", "220", "--allow-long", "--notes", "69", "--quiet", "--output", "long-out.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto wav = readWav (folder.getChildFile ("long-out.wav"));
    ASSERT_TRUE (wav.has_value());
    EXPECT_GT (wav->audio.getMagnitude (0, wav->audio.getNumSamples()), 0.1f);
}

// A project saved with a long sample renders it: the state was saved with it, and nobody is there to ask.
TEST_F (RenderTool, StateNamingALongSampleLoadsItAndSaysSoInOneLine)
{
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0);
    const auto saved = render ({ longSample.getFullPathName(), "--pitch", "220", "--allow-long", "--notes", "69", "--quiet",
                                 "--output", "first.wav", "--save-state", "long.state" });
    ASSERT_EQ (saved.status, 0) << saved.err;

    const auto run = render ({ "--state", "long.state", "--notes", "69", "--quiet", "--output", "restored.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
    ASSERT_EQ (lines.size(), 1) << run.err;
    EXPECT_TRUE (lines[0].startsWith ("glossolaria-render: ")) << lines[0];
    EXPECT_TRUE (lines[0].contains (longSample.getFullPathName())) << lines[0];
    EXPECT_TRUE (lines[0].contains ("longer than 20 seconds")) << lines[0];
    const auto wav = readWav (folder.getChildFile ("restored.wav"));
    ASSERT_TRUE (wav.has_value());
    EXPECT_GT (wav->audio.getMagnitude (0, wav->audio.getNumSamples()), 0.1f);
}

TEST_F (RenderTool, DemoWritesItsPlotBesideTheWav)
{
    const auto run = render ({ "--demo", "--output", "demo.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("Wrote " + folder.getChildFile ("demo.wav").getFullPathName()));
    const auto plot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("demo.png"));
    ASSERT_TRUE (plot.isValid());
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 700);

    // The demo's partials are harmonics of 220 Hz: the plot has dark lines, but is mostly white.
    int dark = 0;
    for (int y = 0; y < plot.getHeight(); ++y)
        for (int x = 0; x < plot.getWidth(); ++x)
            dark += plot.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (dark, 5000);
    EXPECT_LT (dark, plot.getWidth() * plot.getHeight() / 4);
}

TEST_F (RenderTool, HelpListsEveryOption)
{
    const auto run = render ({ "--help" });
    EXPECT_EQ (run.status, 0);
    for (const auto* option : { "--demo", "--notes", "--midi", "--pitch", "--resolution", "--reverse", "--allow-long", "--state",
                                "--save-state", "--output", "--plot", "--rate", "--block", "--bits", "--quiet", "--help" })
        EXPECT_TRUE (run.out.contains (option)) << option;
}
