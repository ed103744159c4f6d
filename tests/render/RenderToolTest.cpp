/*
 * Tests the command-line render tool from outside: the fixture makes samples, MIDI files and saved
 * states in a temporary work folder, runs the tool there through RenderToolRun, and the tests
 * judge exit status, stdout, stderr and the files left behind. Audio is checked by reading the WAV
 * back and measuring note starts, zero-crossing frequency, levels or energy per octave band.
 * Refusal tests run tables of arguments against patterns for the one expected stderr line.
 * Relative paths in the arguments resolve inside the work folder, because the tool is started
 * there.
 */
#include "MidiFileBytes.h"
#include "RenderToolRun.h"
#include "SampleFiles.h"
#include "tools/render/RenderOptions.h"

#include <juce_graphics/juce_graphics.h>

#include <fftw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>

namespace
{
// The rate expected of a render that gives no --rate; the tempo-change test asserts it, and sample
// positions are computed from it.
constexpr double renderRate = 48000.0;

struct Wav
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
};

// Reads the whole file into memory. A file that cannot be opened or is not a WAV gives nothing, so
// callers assert has_value() before they touch the audio.
std::optional<Wav> readWav (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return std::nullopt;
    juce::WavAudioFormat format;
    // The reader takes over the stream, and the true argument has the stream deleted even when no
    // reader can be made, hence release().
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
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
    // Two bytes, low byte first, as WAV stores its numbers; a chunk's 32-bit size is put together
    // from two such words.
    const auto word = [bytes] (std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    // Chunks start after the 12 bytes of RIFF, size and WAVE. The condition keeps the 8-byte chunk
    // header inside the data, so a file without a format chunk ends the loop and gives { 0, 0 }.
    for (std::size_t at = 12; at + 8 <= data.getSize();)
    {
        const auto size = static_cast<std::size_t> (word (at + 4) | (word (at + 6) << 16));
        if (std::memcmp (bytes + at, "fmt ", 4) == 0)
        {
            // The chunk's content starts 8 bytes in: the tag at its offset 0, the bits per sample
            // at 14. Tag 0xfffe marks the extensible layout, where the real tag is the first word
            // of the sub-format at offset 24.
            const int tag = word (at + 8);
            return { tag == 0xfffe ? word (at + 8 + 24) : tag, word (at + 8 + 14) };
        }
        // Chunks are padded to even length, and the padding is not part of the stated size: a
        // chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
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
    // Starting with a full gap lets a sound at sample 0 count as an onset. At 48000 Hz the gap is
    // 4800 samples, so the single zeros within a wave do not start a new one.
    int zeros = gap;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        if (x[i] != 0.0f && zeros >= gap)
            found.push_back (i);
        zeros = x[i] == 0.0f ? zeros + 1 : 0;
    }
    return found;
}

// Level of the first channel over the window, cut short where the audio ends, so start must lie
// inside the audio.
float rms (const juce::AudioBuffer<float>& audio, int start, int length)
{
    return audio.getRMSLevel (0, start, std::min (length, audio.getNumSamples() - start));
}

// The frequency between the first and the last rising zero crossing of the span, each placed by
// linear interpolation.
double zeroCrossingFrequency (const float* x, int begin, int end, double rate)
{
    double first = -1.0, last = -1.0;
    // Counting starts at -1 because n crossings enclose n - 1 cycles. With fewer than two
    // crossings there is no distance to divide by, and the result is 0.
    int cycles = -1;
    for (int i = begin + 1; i < end; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // The fraction is how far the line between both samples has gone when it meets zero:
            // from -0.25 to 0.75 it is -0.25 / -1.0, a quarter of a sample after i - 1.
            last = i - 1 + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = last;
            ++cycles;
        }
    return cycles > 0 ? cycles * rate / (last - first) : 0.0;
}

// Counts over all channels, and a sample at exactly 1.0 or -1.0 does not count. The clipping test
// holds the number in the tool's warning against this one, so both must use the same limit.
juce::int64 samplesBeyondFullScale (const juce::AudioBuffer<float>& audio)
{
    juce::int64 count = 0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            count += std::abs (audio.getSample (channel, i)) > 1.0f ? 1 : 0;
    return count;
}

// args is taken by value, so the caller's list stays as it was and can serve as the base of
// several runs.
juce::StringArray joined (juce::StringArray args, const juce::StringArray& more)
{
    args.addArray (more);
    return args;
}

// The number that follows `label` in the text, or a negative number when there is none.
double numberAfter (const juce::String& text, const std::string& label)
{
    std::smatch match;
    const auto utf8 = text.toStdString();
    // The label goes into the pattern as a regular expression, and exactly one space must separate
    // it from the number. The first match in the text counts: "warning:" finds 1234 in "warning:
    // 1234 samples". The peaks and counts looked up here are not negative, which leaves -1 free to
    // mean that nothing matched.
    if (! std::regex_search (utf8, match, std::regex (label + " (-?[0-9.]+)")))
        return -1.0;
    return std::stod (match[1]);
}

// The lines of stderr that are not progress.
juce::StringArray messages (const juce::String& err)
{
    juce::StringArray found;
    for (const auto& line : juce::StringArray::fromLines (err))
        if (line.startsWith ("glossolaria-render: "))
            found.add (line);
    return found;
}

// Shares of the signal's energy in the bands between consecutive edges (Hz), from one transform of
// the whole signal.
std::vector<double> bandShares (const float* x, int length, double rate, const std::vector<double>& edges)
{
    // The length is rounded up to a power of two and the rest stays zero: 100000 samples become
    // 131072. Padding makes the bins finer but moves no energy to another octave.
    int size = 1;
    while (size < length)
        size *= 2;
    std::vector<double> signal (static_cast<std::size_t> (size), 0.0);
    std::copy (x, x + length, signal.begin());
    // A transform of real input yields size / 2 + 1 distinct bins, from 0 Hz up to half the rate.
    const auto bins = static_cast<std::size_t> (size / 2 + 1);
    std::vector<fftw_complex> spectrum (bins);
    // FFTW_ESTIMATE plans without running trial transforms, which would overwrite the arrays; that
    // is why the signal can be filled in before the plan is made.
    const auto plan = fftw_plan_dft_r2c_1d (size, signal.data(), spectrum.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);

    std::vector<double> shares (edges.size() - 1, 0.0);
    double total = 0.0;
    // Bin 0 is left out, so a constant offset counts neither in a band nor in the total.
    for (std::size_t k = 1; k < bins; ++k)
    {
        const double energy = spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
        const double hz = static_cast<double> (k) * rate / size;
        // The total takes in energy outside the edges as well, so the shares may add up to less
        // than 1. The signal must not be silent, since each share is divided by this total.
        total += energy;
        // Bands include their lower edge and exclude their upper one, so that a bin lying exactly
        // on an edge counts once, in the higher band.
        for (std::size_t band = 0; band + 1 < edges.size(); ++band)
            if (hz >= edges[band] && hz < edges[band + 1])
                shares[band] += energy;
    }
    for (auto& share : shares)
        share /= total;
    return shares;
}

// Refused as a user sees it: exit status 1 and one line on stderr whose problem matches the pattern.
void expectRefusal (const RenderToolRun& run, const juce::String& what, const std::string& pattern)
{
    EXPECT_EQ (run.status, 1) << what;
    const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
    ASSERT_EQ (lines.size(), 1) << what << "\n" << run.err;
    EXPECT_TRUE (std::regex_search (lines[0].toStdString(), std::regex ("^glossolaria-render: .*" + pattern))) << what << "\n" << lines[0];
}

// Takes a file's or a folder's permissions away while it lives.
class NoPermissions
{
public:
    // usual is the mode to put back, not one read from the file, so it has to match what the file
    // or folder had before.
    NoPermissions (const juce::File& file, mode_t usual) : path (file.getFullPathName().toStdString()), mode (usual)
    {
        chmod (path.c_str(), 0);
    }
    // Restoring the mode here covers early returns from a failed ASSERT too. The object must die
    // before TearDown(), which could not empty a folder that is still closed.
    ~NoPermissions() { chmod (path.c_str(), mode); }

private:
    const std::string path;
    const mode_t mode;
};

// Gives each test a root of its own with the folder "work" inside, where the tool runs. Things
// that must not show up when a test lists the work folder live one level up in root: the captured
// stdout and stderr, and a symbolic link to the folder itself. TearDown() removes both levels, so
// tests need not clean up.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("render-tool-test-" + juce::Uuid().toString());
        folder = root.getChildFile ("work");
        // A fatal failure in SetUp() keeps the test body from running without its folder.
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { root.deleteRecursively(); }

    // One second of a 220 Hz sine with short fades: its analysis is one partial.
    juce::File sineSample (const juce::String& name = "sine.wav", double seconds = 1.0, double rate = 44100.0)
    {
        // The tone lasts one second whatever the file's length. With 21 s at 8000 Hz the file has
        // 168000 frames, of which the first 8000 sound and the rest are silence. A length below
        // one second would cut the tone off before its fade-out.
        const int frames = static_cast<int> (seconds * rate), fade = static_cast<int> (0.01 * rate), tone = static_cast<int> (rate);
        auto samples = samplefiles::sine (220.0, rate, frames);
        // The gain is the smallest of 1, the fade-in and the fade-out. At 44100 Hz a fade has 441
        // frames: frame 0 gets 0, frame 441 gets 1, and the last frame of the tone 1/441. Without
        // the fades the tone would start and stop abruptly and spread over other frequencies.
        for (int i = 0; i < frames; ++i)
            samples[(std::size_t) i] *= i >= tone ? 0.0f : (float) std::min ({ 1.0, i / (double) fade, (tone - i) / (double) fade });
        return samplefiles::write (folder.getChildFile (name), { samples }, rate, 16);
    }

    // Notes 69, 81 and 57 at 0, 0.5 and 1.5 s: 480 ticks a quarter at 120 bpm, then 60 bpm from
    // tick 960 (1 s). Running status carries the note-offs (note-ons of velocity 0) and note 81's start.
    juce::File tempoChangeMidi (int type)
    {
        using midifilebytes::Event;
        // At 500000 microseconds a quarter, 960 ticks are two quarters, or 1 s. Then 240 ticks at
        // 1000000 take 0.5 s, which puts tick 1200 at 1.5 s and tick 1440 at 2 s.
        const std::vector<Event> tempoMap { { 0, midifilebytes::tempo (500000) }, { 960, midifilebytes::tempo (1000000) } };
        const std::vector<Event> notes { { 0, { 0x90, 69, 100 } },  { 240, { 69, 0 } },          { 480, { 81, 100 } },
                                         { 720, { 0x80, 81, 64 } }, { 1200, { 0x90, 57, 100 } }, { 1440, { 57, 0 } } };
        if (type == 1)
            return midifilebytes::write (folder.getChildFile ("type1.mid"), 1, 480, { tempoMap, notes });
        // The tempo change goes between ticks 720 and 1200 to keep the list in tick order. A meta
        // event ends running status, so the note event after it must carry its own status byte;
        // notes[4] does, which lets both file types share the same events.
        std::vector<Event> merged { tempoMap[0], notes[0], notes[1], notes[2], notes[3], tempoMap[1], notes[4], notes[5] };
        return midifilebytes::write (folder.getChildFile ("type0.mid"), 0, 480, { merged });
    }

    RenderToolRun render (juce::StringArray args) { return RenderToolRun::start (args, folder); }

    // A real trumpet note scaled to full scale, as many sample libraries deliver their notes.
    juce::File fullScaleTrumpet()
    {
        // When the note cannot be read the result is an empty File, and the render that gets its
        // path is then expected to fail.
        const auto note = readWav (juce::File (GLOSSOLARIA_NOTES_DIR).getChildFile ("trumpet-C4.wav"));
        if (! note)
            return {};
        // The peak is taken over all channels together, so one factor serves them all and the
        // balance between them stays.
        const float scale = 1.0f / note->audio.getMagnitude (0, note->audio.getNumSamples());
        samplefiles::Channels channels;
        for (int channel = 0; channel < note->audio.getNumChannels(); ++channel)
        {
            const float* x = note->audio.getReadPointer (channel);
            channels.emplace_back (x, x + note->audio.getNumSamples());
            for (auto& sample : channels.back())
                sample *= scale;
        }
        return samplefiles::write (folder.getChildFile ("trumpet.wav"), channels, note->rate, 32);
    }

    // Sixteen notes struck together and held for a second: on a full-scale note, far beyond full scale.
    juce::StringArray loudChord()
    {
        using midifilebytes::Event;
        std::vector<Event> events;
        for (unsigned char note = 48; note < 64; ++note)
            events.push_back ({ 0, { 0x90, note, 100 } });
        // The note-offs come in a second loop because a track must be in tick order. Without a
        // tempo event MIDI assumes 120 bpm, so 960 ticks at 480 a quarter are one second.
        for (unsigned char note = 48; note < 64; ++note)
            events.push_back ({ 960, { 0x80, note, 64 } });
        const auto midi = midifilebytes::write (folder.getChildFile ("chord.mid"), 0, 480, { events });
        return { fullScaleTrumpet().getFullPathName(), "--pitch", "261.63", "--midi", midi.getFullPathName() };
    }

    // Renders with these arguments into the file and reads it back.
    std::optional<Wav> renderTo (const juce::String& output, juce::StringArray args, RenderToolRun* run = nullptr)
    {
        args.addArray ({ "--output", output });
        const auto done = render (args);
        // A function that returns a value cannot use ASSERT, so a failed run is recorded here and
        // the reading goes on; callers assert that they got audio. A failed run does not clear
        // away an earlier file of the same name.
        EXPECT_EQ (done.status, 0) << done.err;
        if (run != nullptr)
            *run = done;
        return readWav (folder.getChildFile (output));
    }

    // Every file of the folder (hidden ones too) with its bytes.
    std::map<juce::String, juce::MemoryBlock> snapshot() const
    {
        std::map<juce::String, juce::MemoryBlock> files;
        // The search does not go into subfolders. Naming the entry creates it even if nothing can
        // be loaded, so a new folder or an unreadable file also makes two snapshots differ.
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            file.loadFileAsData (files[file.getFileName()]);
        return files;
    }

    // A sine at the sample's place and a saved state that names it.
    juce::File stateNaming (const juce::File& sample)
    {
        // The sample may lie in a subfolder such as samples/, which has to exist before the file
        // can be written.
        sample.getParentDirectory().createDirectory();
        sineSample (sample.getRelativePathFrom (folder));
        // The state comes from a real run of the tool, so it holds what the tool itself writes.
        // The sample must be intact at this point; tests damage or close it afterwards. The run
        // also leaves first.wav in the folder.
        const auto run = render ({ sample.getFullPathName(), "--pitch", "220", "--notes", "69", "--quiet", "--output", "first.wav",
                                   "--save-state", "voice.state" });
        EXPECT_EQ (run.status, 0) << run.err;
        return folder.getChildFile ("voice.state");
    }

    // Every way a sample reaches the analysis: picked with its pitch detected, picked with a pitch given,
    // and named by a saved state that is restored.
    static std::vector<juce::StringArray> waysToLoad (const juce::File& sample, const juce::File& state)
    {
        const juce::StringArray rest { "--notes", "69", "--quiet", "--output", "never.wav" };
        std::vector<juce::StringArray> ways { { sample.getFullPathName() },
                                              { sample.getFullPathName(), "--pitch", "220" },
                                              { "--state", state.getFullPathName() } };
        // The output is never.wav in all three, so a test can tell from that one name whether a
        // refused run wrote anything.
        for (auto& way : ways)
            way.addArray (rest);
        return ways;
    }

    // Writes the sine sample anew and plays the MIDI file on it. The float format keeps rounding
    // to integers out of the comparisons. At --pitch 220, note 57 plays the sample untransposed,
    // note 69 an octave higher and note 81 two octaves higher.
    std::optional<Wav> renderMidi (const juce::File& midi, const juce::String& output, juce::StringArray extra = {})
    {
        juce::StringArray args { sineSample().getFullPathName(),
                                 "--pitch",
                                 "220",
                                 "--midi",
                                 midi.getFullPathName(),
                                 "--bits",
                                 "32f",
                                 "--quiet",
                                 "--output",
                                 output };
        args.addArray (extra);
        const auto run = render (args);
        EXPECT_EQ (run.status, 0) << run.err;
        return readWav (folder.getChildFile (output));
    }

    juce::File root, folder;
};

// Compares bits, not values: a difference in the last bit counts, and so would 0.0 against -0.0.
// The sizes are checked first because memcmp reads the length of a from both buffers.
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
    // The first note may start up to 0.02 s late, which is 960 samples, to leave room for the
    // delay of the analysis. The later starts are measured from this one and get no such room.
    EXPECT_LT (starts[0], static_cast<int> (0.02 * renderRate));
    const struct
    {
        double start;
        double hz;
    } notes[] = { { 0.0, 440.0 }, { 0.5, 880.0 }, { 1.5, 220.0 } };
    for (std::size_t i = 0; i < starts.size(); ++i)
    {
        // The expected distances are 0, 24000 and 72000 samples. The third is right only if the
        // tempo change counts: at a constant 120 bpm tick 1200 would fall at 1.25 s, or 60000
        // samples.
        EXPECT_EQ (starts[i] - starts[0], static_cast<int> (notes[i].start * renderRate)) << "note at " << notes[i].start << " s";
        // Measured from 0.05 to 0.2 s after the start, past the attack and before the note-off,
        // since the shortest notes last 0.25 s. The tolerance of 0.2 percent is 0.88 Hz at 440 Hz.
        const double hz = zeroCrossingFrequency (x, starts[i] + static_cast<int> (0.05 * renderRate),
                                                 starts[i] + static_cast<int> (0.2 * renderRate), renderRate);
        EXPECT_NEAR (hz, notes[i].hz, notes[i].hz * 0.002) << "note at " << notes[i].start << " s";
    }

    // The last note-off (2 s) is followed by its release tail, then the file ends.
    EXPECT_GT (length, static_cast<int> (2.0 * renderRate));
    // Together with the line above, this leaves less than 0.05 s for the release. The last sample
    // must not be zero, which shows that the file stops with the sound and has no silence
    // appended.
    EXPECT_LT (length, static_cast<int> (2.05 * renderRate));
    EXPECT_NE (x[length - 1], 0.0f);

    // The same events in one track must give the same audio bit for bit, so merging the tracks of
    // a type 1 file may not shift a tempo change or a note by even one sample.
    const auto type0 = renderMidi (tempoChangeMidi (0), "type0.wav");
    ASSERT_TRUE (type0.has_value());
    EXPECT_TRUE (sameAudio (wav->audio, type0->audio)) << "type 0 and type 1 files of the same music differ";
}

// MIDI lands on the same samples whatever the block size. (The synthesizer's own output depends a
// little on how a note is cut into blocks during its attack, so the audio is compared note by note.)
TEST_F (RenderTool, BlockSizeDoesNotMoveTheNotes)
{
    const auto midi = tempoChangeMidi (1);
    // The smallest and the largest block size that --block accepts. With 8192 samples, or about
    // 0.17 s, note events fall inside blocks, so starts come out right only if an event takes
    // effect at its own sample.
    const auto one = renderMidi (midi, "block1.wav", { "--block", "1" });
    const auto largest = renderMidi (midi, "block8192.wav", { "--block", "8192" });
    ASSERT_TRUE (one.has_value() && largest.has_value());
    EXPECT_EQ (one->audio.getNumSamples(), largest->audio.getNumSamples());
    const auto starts = onsets (one->audio, renderRate);
    EXPECT_EQ (starts, onsets (largest->audio, renderRate));
    const int window = static_cast<int> (0.1 * renderRate);
    // Two windows of 0.1 s from each start are compared, both within the shortest note of 0.25 s.
    // Their levels may differ by 2 percent, while the starts themselves had to be equal.
    for (const int start : starts)
        for (int offset = 0; offset < 2 * window; offset += window)
            EXPECT_NEAR (rms (largest->audio, start + offset, window), rms (one->audio, start + offset, window),
                         0.02 * rms (one->audio, start + offset, window))
                << "at sample " << start + offset;
}

TEST_F (RenderTool, SavedStateRestoresTheSameInstrument)
{
    const auto sample = sineSample();
    // Pitch, resolution and direction are all given here and left out of the second run, which can
    // therefore get them from the state alone.
    const auto first = render ({ sample.getFullPathName(), "--pitch", "220", "--resolution", "150", "--reverse", "--notes", "60", "--quiet",
                                 "--output", "first.wav", "--save-state", "first.state" });
    ASSERT_EQ (first.status, 0) << first.err;
    const auto second
        = render ({ "--state", "first.state", "--notes", "60", "--quiet", "--output", "second.wav", "--save-state", "second.state" });
    ASSERT_EQ (second.status, 0) << second.err;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (folder.getChildFile ("first.state").loadFileAsData (a));
    ASSERT_TRUE (folder.getChildFile ("second.state").loadFileAsData (b));
    // Saving again right after restoring must give the same bytes, so a setting that is lost or
    // altered on loading shows up here even if it cannot be heard.
    EXPECT_EQ (a, b);
    const auto path = sample.getFullPathName().toStdString();
    // The sample's path must stand in the state as plain, unencoded text.
    EXPECT_NE (std::string (static_cast<const char*> (a.getData()), a.getSize()).find (path), std::string::npos);
    EXPECT_EQ (folder.getChildFile ("first.wav").loadFileAsString(), folder.getChildFile ("second.wav").loadFileAsString());
}

TEST_F (RenderTool, WritesEachSampleFormat)
{
    const auto sample = sineSample();
    const struct
    {
        const char* bits;
        int tag;
        int bitsPerSample;
        // In a WAV header tag 3 means floating point and tag 1 integer PCM. step is the size of
        // one integer level, 2^-23 for 24 bits and 2^-15 for 16, and serves as the largest allowed
        // error.
        float step;
    } formats[] = { { "32f", 3, 32, 0.0f }, { "24", 1, 24, 1.0f / (1 << 23) }, { "16", 1, 16, 1.0f / (1 << 15) } };
    std::optional<Wav> reference;
    for (const auto& format : formats)
    {
        const juce::String output = juce::String ("bits") + format.bits + ".wav";
        const auto run = render (
            { sample.getFullPathName(), "--pitch", "220", "--notes", "69", "--quiet", "--bits", format.bits, "--output", output });
        ASSERT_EQ (run.status, 0) << run.err;
        const auto file = folder.getChildFile (output);
        EXPECT_EQ (headerFormat (file), std::make_pair (format.tag, format.bitsPerSample)) << format.bits;
        const auto wav = readWav (file);
        ASSERT_TRUE (wav.has_value());
        // The first format becomes the reference, so the float file must stay first in the table.
        // It is then compared with itself, which is why its allowed error is 0.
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
    // A valid WAV of one second of zeros: it loads, but offers nothing to detect a pitch from.
    const auto silent = samplefiles::write (folder.getChildFile ("silent.wav"), { std::vector<float> (44100, 0.0f) }, 44100.0, 16);
    const auto badMidi = folder.getChildFile ("bad.mid");
    badMidi.replaceWithText ("MThd but nothing after");
    const auto badState = folder.getChildFile ("bad.state");
    badState.replaceWithText ("<Glossolaria nonsense");
    // One second over the limit of 20 s; the low rate of 8000 Hz keeps the file small.
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0).getFullPathName();
    const auto keep = folder.getChildFile ("out.wav");
    // This file stands where most cases would write their output, so that a refusal that had
    // already opened or emptied its output would be noticed.
    keep.replaceWithText ("an older render");

    // The patterns are matched against the text after the program's name, so ^ stands for the
    // start of the message itself. Those without $ at the end check only the beginning or a part
    // of it. Each case gives its own arguments; the loop adds the outputs it does not name.
    const struct
    {
        juce::StringArray args;
        const char* pattern;
    } cases[] = {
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
        { { sample, "--gain", "loud" }, "^--gain: 'loud' is not a number$" },
        { { sample, "--gain", "61" }, "^--gain 61 is out of range: -60 to 60 dB$" },
        { { sample, "--gain", "-3", "--normalize" }, "^--gain and --normalize exclude each other$" },
        { { sample, "--notes", "60,128" }, "^--notes: '128' is not a MIDI note number \\(0 to 127\\)$" },
        { { sample, "--fast" }, "^unknown option --fast \\(glossolaria-render --help lists the options\\)$" },
        { { sample, "--demo" }, "^--demo, SAMPLE and --state exclude each other$" },
        { { "--output", "x.wav" }, "^nothing to play" },
        { { "--state", badState.getFullPathName() }, "bad\\.state is not a saved Glossolaria state naming a sample$" },
        { { longSample, "--pitch", "220" },
          "^declined .*long\\.wav for its length: 21\\.00 s is longer than 20 s \\(--allow-long loads it\\)$" },
    };

    // Hidden files are left out of this count but not of the one after each run, so a hidden
    // temporary file left behind raises the second count and fails the case.
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size();
    for (const auto& c : cases)
    {
        // The case's own arguments come last, so that an option without its value stays at the end.
        juce::StringArray args { "--save-state", "never.state", "--quiet" };
        // A case that tests --output or --plot must be the only one to give it, so the default is
        // added just when the case has none of its own.
        if (! c.args.contains ("--output"))
            args.addArray ({ "--output", keep.getFullPathName() });
        if (! c.args.contains ("--plot"))
            args.addArray ({ "--plot", "never.png" });
        args.addArray (c.args);
        const auto run = render (args);
        const auto what = args.joinIntoString (" ");
        EXPECT_EQ (run.status, 1) << what;
        const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
        // A fatal check, because the next lines read lines[0]. It also ends the whole test at the
        // first case that prints more or less than one line.
        ASSERT_EQ (lines.size(), 1) << what << "\n" << run.err;
        EXPECT_TRUE (lines[0].startsWith ("glossolaria-render: ")) << lines[0];
        // Cuts at the first ": ", which ends the program's name. Later colons, as in "--pitch:
        // 'abc'", stay in the text that is matched.
        EXPECT_TRUE (std::regex_search (lines[0].fromFirstOccurrenceOf (": ", false, false).toStdString(), std::regex (c.pattern)))
            << what << "\n"
            << lines[0];
        EXPECT_EQ (keep.loadFileAsString(), "an older render") << what;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), before) << what;
    }
}

TEST_F (RenderTool, SaysWhatIsWrongWithASampleHoweverItIsLoaded)
{
    const auto sample = folder.getChildFile ("samples/voice.wav");
    // The state has to be saved while the sample is still good; the cases then damage the file
    // that the state names.
    const auto state = stateNaming (sample);
    // Builds a good sine with a single odd value at frame 1000 of 44100, so the tool must look at
    // the samples themselves: the header is in order and the first frames are too.
    const auto sineWith = [] (float odd)
    {
        auto x = samplefiles::sine (220.0, 44100.0, 44100);
        x[1000] = odd;
        return samplefiles::Channels { x };
    };
    const std::string outOfRange = "voice\\.wav holds sample values out of range \\(beyond \u00b11000, infinite or not a number\\)$";
    // The cases work on one and the same file, one after another. The first deletes it and the
    // next ones write it again, so spoil() must run just before the renders of its case and not
    // while the table is built.
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        std::string pattern;
    } cases[] = {
        { "missing", [&] { sample.deleteFile(); }, "/samples/voice\\.wav does not exist$" },
        { "text", [&] { sample.replaceWithText ("not audio at all"); },
          "voice\\.wav is not in an audio format we read \\(WAV, AIFF, FLAC, Ogg-Vorbis\\)$" },
        { "notANumber", [&] { samplefiles::write (sample, sineWith (std::numeric_limits<float>::quiet_NaN()), 44100.0, 32); }, outOfRange },
        { "infinite", [&] { samplefiles::write (sample, sineWith (std::numeric_limits<float>::infinity()), 44100.0, 32); }, outOfRange },
        { "beyond1000", [&] { samplefiles::write (sample, sineWith (-1000.5f), 44100.0, 32); }, outOfRange },
    };
    for (const auto& c : cases)
    {
        c.spoil();
        // Five cases by three ways make fifteen runs, and each way must give the same message for
        // the same damage.
        for (const auto& way : waysToLoad (sample, state))
        {
            expectRefusal (render (way), juce::String (c.name) + ": " + way.joinIntoString (" "), c.pattern);
            EXPECT_FALSE (folder.getChildFile ("never.wav").exists()) << c.name;
        }
    }
}

TEST_F (RenderTool, SaysWhichPermissionIsMissingHoweverTheSampleIsLoaded)
{
    // A trial run decides whether the test can mean anything: for root, file permissions do not
    // count unless the overriding capabilities can be dropped. Other users get a plain run here,
    // so the test goes ahead for them.
    if (! RenderToolRun::startBoundByPermissions ({ "--help" }, folder))
        GTEST_SKIP() << "the tests run as root, and root cannot give up the capabilities that override file permissions here "
                        "(setpriv --bounding-set failed)";
    const auto sample = folder.getChildFile ("samples/voice.wav");
    const auto state = stateNaming (sample);
    // usual restates the mode that each file or folder is given back, 0644 for the sample and 0755
    // for its folder. In the second case the sample itself stays readable, but the path to it is
    // blocked, and the message must name the folder instead.
    const struct
    {
        const char* name;
        juce::File closed;
        mode_t usual;
        std::string pattern;
    } cases[] = {
        { "unreadable", sample, 0644, "voice\\.wav cannot be read: permission denied$" },
        { "folderNotEntered", sample.getParentDirectory(), 0755,
          "voice\\.wav cannot be reached: no permission to enter the folder " + folder.getFullPathName().toStdString() + "/samples$" },
    };
    for (const auto& c : cases)
    {
        // Lives for one pass of the loop, so permissions are back before the next case closes
        // something else. The state file lies outside the samples folder and stays readable in
        // both cases.
        const NoPermissions closed (c.closed, c.usual);
        for (const auto& way : waysToLoad (sample, state))
        {
            const auto run = RenderToolRun::startBoundByPermissions (way, folder);
            // Checked before *run is used, since an empty optional must not be dereferenced.
            ASSERT_TRUE (run.has_value());
            expectRefusal (*run, juce::String (c.name) + ": " + way.joinIntoString (" "), c.pattern);
        }
    }
}

TEST_F (RenderTool, ReadsASampleByItsContentWhateverItsName)
{
    // Moves a finished file to a name that says something else about its content. EXPECT is used
    // because the lambda returns a value, which rules out ASSERT.
    const auto renamed = [this] (const juce::File& file, const char* name)
    {
        const auto target = folder.getChildFile (name);
        EXPECT_TRUE (file.moveFileTo (target)) << name;
        return target;
    };
    // The samples are functions so that each file is made when its turn comes. Both AIFF cases use
    // the name claims.aif; made in advance, the second would replace the first. The frame counts
    // are 2147483648, one more than a signed 32-bit number holds, and 4294967295, the largest
    // unsigned one.
    const struct
    {
        const char* name;
        std::function<juce::File()> sample;
    } cases[] = {
        { "flacNamedWav", [&] { return renamed (sineSample ("sine.flac"), "flac.wav"); } },
        { "nameEndingInASpace", [&] { return renamed (sineSample ("sine.wav"), "sine.wav "); } },
        { "nameWithoutExtension", [&] { return renamed (sineSample ("sine.ogg"), "sine"); } },
        { "aiffClaiming2^31Frames", [&] { return samplefiles::claimFrames (sineSample ("claims.aif"), juce::int64 { 1 } << 31); } },
        { "aiffClaiming2^32-1Frames", [&] { return samplefiles::claimFrames (sineSample ("claims.aif"), 0xffffffff); } },
    };
    for (const auto& c : cases)
    {
        const auto sample = c.sample().getFullPathName();
        // No --pitch is given, so the pitch has to be detected in the file as well. The saved
        // state then takes the same file through the second way of loading.
        const auto picked = render ({ sample, "--notes", "69", "--quiet", "--output", "picked.wav", "--save-state", "picked.state" });
        ASSERT_EQ (picked.status, 0) << c.name << ": " << picked.err;
        const auto restored = render ({ "--state", "picked.state", "--notes", "69", "--quiet", "--output", "restored.wav" });
        ASSERT_EQ (restored.status, 0) << c.name << ": " << restored.err;
        for (const auto* output : { "picked.wav", "restored.wav" })
        {
            const auto wav = readWav (folder.getChildFile (output));
            ASSERT_TRUE (wav.has_value()) << c.name;
            // A run can succeed and still write silence, for instance when no frames were decoded;
            // a peak above 0.1 shows that the sample is heard.
            EXPECT_GT (wav->audio.getMagnitude (0, 0, wav->audio.getNumSamples()), 0.1f) << c.name << ": " << output;
        }
    }
}

// Channels that differ (here a flute whose two channels are not alike) are heard as their mean: the
// resynthesis shares its energy among the octaves as the mean does.
TEST_F (RenderTool, StereoNoteKeepsTheSpectrumOfItsChannelsMean)
{
    const juce::File note (juce::String (GLOSSOLARIA_NOTES_DIR) + "/flute-A4.wav");
    const auto source = readWav (note);
    ASSERT_TRUE (source.has_value() && source->audio.getNumChannels() == 2) << note.getFullPathName();
    const int length = source->audio.getNumSamples();
    std::vector<float> mean (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        mean[(std::size_t) i] = 0.5f * (source->audio.getSample (0, i) + source->audio.getSample (1, i));

    // Note 69 at pitch 440 Hz plays the sample untransposed, held for its whole length.
    const int held = static_cast<int> (std::ceil (length / source->rate * 960.0)) + 480;
    // A second is 960 ticks at the default tempo, and 480 more add half a second: a sample of 2 s
    // gives 1920 + 480 = 2400 ticks, or 2.5 s. The note-off therefore comes after the sample's end
    // and does not cut it.
    const auto midi
        = midifilebytes::write (folder.getChildFile ("held.mid"), 0, 480, { { { 0, { 0x90, 69, 127 } }, { held, { 0x80, 69, 0 } } } });
    // Rendering at the sample's own rate keeps a conversion of the rate from changing the top
    // bands.
    const auto run = render ({ note.getFullPathName(), "--pitch", "440", "--midi", midi.getFullPathName(), "--rate",
                               juce::String (static_cast<int> (source->rate)), "--bits", "32f", "--quiet", "--output", "flute.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto played = readWav (folder.getChildFile ("flute.wav"));
    ASSERT_TRUE (played.has_value());

    // The top octave holds a hundred-thousandth of the energy, where the analysis keeps less of the breath.
    const std::vector<double> octaves { 400.0, 800.0, 1600.0, 3200.0, 6400.0, 12800.0 };
    // One tolerance per band, so this list is one shorter than the edges. 1 dB allows a factor of
    // about 1.26 in energy and 3 dB a factor of about 2.
    const std::vector<double> toleranceDb { 1.0, 1.0, 1.0, 1.0, 3.0 };
    // Both sides are shares of their own total, so a different overall level or a longer render
    // does not count as a difference. With the fundamental at 440 Hz the first band holds it and
    // the second holds the harmonic at 880 Hz.
    const auto expected = bandShares (mean.data(), length, source->rate, octaves);
    const auto heard = bandShares (played->audio.getReadPointer (0), played->audio.getNumSamples(), played->rate, octaves);
    for (std::size_t band = 0; band < expected.size(); ++band)
        EXPECT_NEAR (10.0 * std::log10 (heard[band] / expected[band]), 0.0, toleranceDb[band])
            << octaves[band] << " to " << octaves[band + 1] << " Hz: " << heard[band] << " of the energy, the mean has " << expected[band];
}

TEST_F (RenderTool, AllowLongLoadsASampleOfMoreThanTwentySeconds)
{
    // The same kind of sample that is declined without --allow-long in the test of bad input. It
    // sounds for its first second and is silent after that.
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0);
    const auto run = render (
        { longSample.getFullPathName(), "--pitch", "220", "--allow-long", "--notes", "69", "--quiet", "--output", "long-out.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto wav = readWav (folder.getChildFile ("long-out.wav"));
    ASSERT_TRUE (wav.has_value());
    // The peak tells a sample that was loaded and played from one that was accepted but left the
    // render silent.
    EXPECT_GT (wav->audio.getMagnitude (0, wav->audio.getNumSamples()), 0.1f);
}

// A project saved with a long sample renders it: the state was saved with it, and nobody is there to ask.
TEST_F (RenderTool, StateNamingALongSampleLoadsItAndSaysSoInOneLine)
{
    const auto longSample = sineSample ("long.wav", 21.0, 8000.0);
    const auto saved = render ({ longSample.getFullPathName(), "--pitch", "220", "--allow-long", "--notes", "69", "--quiet", "--output",
                                 "first.wav", "--save-state", "long.state" });
    ASSERT_EQ (saved.status, 0) << saved.err;

    // --allow-long is left out on purpose: the state alone must be enough to load the long sample.
    const auto run = render ({ "--state", "long.state", "--notes", "69", "--quiet", "--output", "restored.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
    // --quiet is given, yet this one line must still appear. It has to name the sample and the
    // reason, so that whoever reads the log can tell which file was long.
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
    // No sample, notes or --plot are given. The demo supplies them, and the plot takes the name of
    // the output with .png in place of .wav.
    const auto run = render ({ "--demo", "--output", "demo.wav" });
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("Wrote " + folder.getChildFile ("demo.wav").getFullPathName()));
    const auto plot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("demo.png"));
    // Fatal, because an image that could not be loaded has no pixels for the loops below.
    ASSERT_TRUE (plot.isValid());
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 700);

    // The demo's partials are harmonics of 220 Hz: the plot has dark lines, but is mostly white.
    int dark = 0;
    for (int y = 0; y < plot.getHeight(); ++y)
        for (int x = 0; x < plot.getWidth(); ++x)
            dark += plot.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    // Of 1200 by 700, or 840000, pixels more than 5000 must be dark, so an empty plot fails. At
    // most a quarter, 210000, may be, so a plot filled with black fails too.
    EXPECT_GT (dark, 5000);
    EXPECT_LT (dark, plot.getWidth() * plot.getHeight() / 4);
}

TEST_F (RenderTool, HelpListsEveryOption)
{
    const auto run = render ({ "--help" });
    EXPECT_EQ (run.status, 0);
    // The names come from the tool's own option table, so an option added there without a line in
    // the help text fails this test.
    const auto options = RenderOptions::optionNames();
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    EXPECT_GE (options.size(), 18);
    for (const auto& option : options)
        EXPECT_TRUE (run.out.contains (option)) << option;
}

// However a path is spelt (relative, ./, absolute, through a symbolic link to the file or to its
// folder), an output that is an input or another output is refused before anything is written.
TEST_F (RenderTool, RefusesAnOutputThatIsAnInputOrAnotherOutput)
{
    // Absolute paths of the inputs; the cases set them against relative and linked spellings of
    // the same files.
    const auto sine = sineSample().getFullPathName();
    const auto midi = tempoChangeMidi (1).getFullPathName();
    const auto saved
        = render ({ sine, "--pitch", "220", "--notes", "69", "--quiet", "--output", "first.wav", "--save-state", "saved.state" });
    ASSERT_EQ (saved.status, 0) << saved.err;
    // An older file is needed for the case in which two outputs meet at a path that exists
    // already. new.wav and new.png do not exist, so there the tool has to recognise equal paths
    // without a file to look at.
    folder.getChildFile ("out.wav").replaceWithText ("an older render");
    // One link leads to the sample itself, the other to the whole work folder. The second lies in
    // root, outside the folder, and so stays out of the snapshots.
    ASSERT_TRUE (folder.getChildFile ("sine.wav").createSymbolicLink (folder.getChildFile ("link.wav"), false));
    ASSERT_TRUE (folder.createSymbolicLink (root.getChildFile ("alias"), false));
    const auto alias = root.getChildFile ("alias").getFullPathName();

    // When two paths meet, the message names one option as the offender and the other file by its
    // role. In the last case the sample is not on the command line at all: the tool has to read it
    // from the saved state before it can see the conflict.
    const struct
    {
        juce::StringArray args;
        const char* pattern;
    } cases[] = {
        { { "sine.wav", "--output", "./sine.wav" }, "^--output .*/sine\\.wav would overwrite the sample; choose another file$" },
        { { sine, "--output", "link.wav" }, "^--output .*/link\\.wav would overwrite the sample;" },
        { { "./sine.wav", "--plot", sine }, "^--plot .*/sine\\.wav would overwrite the sample;" },
        { { "sine.wav", "--save-state", alias + "/sine.wav" }, "^--save-state .*/alias/sine\\.wav would overwrite the sample;" },
        { { sine, "--midi", "type1.mid", "--output", midi }, "^--output .*/type1\\.mid would overwrite the --midi file;" },
        { { sine, "--output", "out.wav", "--plot", "./out.wav" }, "^--plot .*/out\\.wav would overwrite the --output file;" },
        { { sine, "--output", "new.wav", "--plot", alias + "/new.wav" }, "^--plot .*/new\\.wav would overwrite the --output file;" },
        { { sine, "--plot", "new.png", "--save-state", "./new.png" }, "^--save-state .*/new\\.png would overwrite the --plot file;" },
        { { "--state", "saved.state", "--save-state", "./saved.state" },
          "^--save-state .*/saved\\.state would overwrite the --state file;" },
        { { "--state", "saved.state", "--output", "link.wav" },
          "^--output .*/link\\.wav would overwrite the sample the --state file names;" },
    };

    // Taken after the inputs, the older render and the link are in place. It holds contents as
    // well as names, so an input overwritten under its old name is noticed.
    const auto before = snapshot();
    for (const auto& c : cases)
    {
        auto args = c.args;
        args.add ("--quiet");
        // With a sample the pitch is given, so that detection plays no part; with --state it comes
        // from the state.
        if (! args.contains ("--state"))
            args.addArray ({ "--pitch", "220" });
        const auto run = render (args);
        const auto what = args.joinIntoString (" ");
        EXPECT_EQ (run.status, 1) << what;
        const auto lines = juce::StringArray::fromLines (run.err.trimEnd());
        ASSERT_EQ (lines.size(), 1) << what << "\n" << run.err;
        // Only the program's name is cut off, so ^ in a pattern stands for the option that the
        // message begins with.
        EXPECT_TRUE (
            std::regex_search (lines[0].fromFirstOccurrenceOf ("glossolaria-render: ", false, false).toStdString(), std::regex (c.pattern)))
            << what << "\n"
            << lines[0];
        EXPECT_TRUE (snapshot() == before) << what << ": a file was written or changed";
    }
}

TEST_F (RenderTool, AnOutputNotNamedWavSaysItIsAWavFile)
{
    const auto sine = sineSample().getFullPathName();
    // Upper-case .WAV counts as a WAV name and gets no note; another extension, or none, does.
    const struct
    {
        const char* output;
        bool noted;
    } cases[] = { { "render.flac", true }, { "render", true }, { "render.WAV", false } };
    for (const auto& c : cases)
    {
        RenderToolRun run;
        // The file must read back as WAV under each of the three names, which shows that the
        // extension does not choose the format.
        const auto wav = renderTo (c.output, { sine, "--pitch", "220", "--notes", "69", "--quiet" }, &run);
        EXPECT_TRUE (wav.has_value()) << c.output;
        const auto lines = messages (run.err);
        EXPECT_EQ (lines.size(), c.noted ? 1 : 0) << c.output << "\n" << run.err;
        const auto note = "glossolaria-render: note: */" + juce::String (c.output) + " is written as a WAV file*";
        // With no lines, lines[0] is an empty string in JUCE, which does not match the wildcard,
        // so the same check serves the case without a note.
        EXPECT_EQ (lines[0].matchesWildcard (note, false), c.noted) << lines[0];
    }
}

// The float file keeps what went beyond full scale, so it shows what a 24-bit file had to clip.
TEST_F (RenderTool, ClippingInAnIntegerFileIsReportedWithThePeak)
{
    // Made once and used for both runs, so they differ only in format and output name.
    const auto chord = loudChord();
    RenderToolRun floatRun, intRun;
    const auto unclipped = renderTo ("float.wav", joined (chord, { "--bits", "32f" }), &floatRun);
    ASSERT_TRUE (unclipped.has_value());
    const float peak = unclipped->audio.getMagnitude (0, unclipped->audio.getNumSamples());
    const auto beyond = samplesBeyondFullScale (unclipped->audio);
    // Makes sure that the chord really goes well beyond full scale; otherwise the checks on
    // clipping below would prove nothing.
    ASSERT_GT (peak, 1.5f);
    // Without --quiet stderr may also hold progress, which messages() leaves out. The float file
    // loses nothing, so no warning may remain.
    EXPECT_TRUE (messages (floatRun.err).isEmpty()) << floatRun.err;
    EXPECT_NEAR (numberAfter (floatRun.out, "peak"), peak, 0.001);

    ASSERT_TRUE (renderTo ("int.wav", joined (chord, { "--bits", "24" }), &intRun).has_value());
    // The integer run must report the peak as it was before clipping, the same value as the float
    // run and not 1.0.
    EXPECT_NEAR (numberAfter (intRun.out, "peak"), peak, 0.001) << intRun.out;
    const auto lines = messages (intRun.err);
    ASSERT_EQ (lines.size(), 1) << intRun.err;
    EXPECT_TRUE (lines[0].startsWith ("glossolaria-render: warning: ")) << lines[0];
    // The first number of the warning must equal, to the sample, the count taken from the float
    // file over all channels.
    EXPECT_EQ (numberAfter (lines[0], "warning:"), (double) beyond) << lines[0];
    // The warning has to name both options that would avoid the clipping.
    EXPECT_TRUE (lines[0].contains ("--gain") && lines[0].contains ("--normalize")) << lines[0];
}

// Normalising scales the whole render, loud or quiet, so that its peak is at -0.1 dBFS.
TEST_F (RenderTool, NormalizePutsThePeakJustBelowFullScale)
{
    // -0.1 dB is a factor of about 0.9886. The tolerance is 2^-23, one level of a 24-bit file.
    const float target = std::pow (10.0f, -0.1f / 20.0f), step = 1.0f / (1 << 23);
    const juce::StringArray cases[] = { loudChord(), { sineSample().getFullPathName(), "--pitch", "220", "--notes", "69" } };
    for (const auto& args : cases)
    {
        const auto what = args.joinIntoString (" ");
        const auto plain = renderTo ("plain.wav", joined (args, { "--bits", "32f", "--quiet" }));
        RenderToolRun run;
        // Here the full output is wanted, because the printed peak is read from stdout further
        // down. Being below full scale, the result must also bring no clipping warning.
        const auto normalized = renderTo ("normalized.wav", joined (args, { "--normalize" }), &run);
        ASSERT_TRUE (plain.has_value() && normalized.has_value()) << what;
        EXPECT_TRUE (messages (run.err).isEmpty()) << what << "\n" << run.err;
        const int length = plain->audio.getNumSamples();
        ASSERT_EQ (normalized->audio.getNumSamples(), length) << what;
        EXPECT_NEAR (normalized->audio.getMagnitude (0, length), target, step) << what;
        EXPECT_NEAR (numberAfter (run.out, "peak"), target, 0.001) << what << "\n" << run.out;

        // The factor is worked out again from the plain float render: a peak of 2.0 would give
        // about 0.494. Comparing sample by sample with that factor rules out a limiter, which
        // would reach the same peak but change the shape.
        const float scale = target / plain->audio.getMagnitude (0, length);
        float worst = 0.0f;
        for (int channel = 0; channel < plain->audio.getNumChannels(); ++channel)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (normalized->audio.getSample (channel, i) - scale * plain->audio.getSample (channel, i)));
        EXPECT_LE (worst, step) << what;
    }
}

TEST_F (RenderTool, GainScalesTheRenderByItsDecibels)
{
    // The float format matters for the gain of 6 dB, which could push samples beyond full scale,
    // where an integer file would clip them.
    const juce::StringArray args { sineSample().getFullPathName(), "--pitch", "220", "--notes", "69", "--bits", "32f", "--quiet" };
    const auto plain = renderTo ("plain.wav", args);
    ASSERT_TRUE (plain.has_value());
    const int length = plain->audio.getNumSamples();
    // The factors are about 0.501 for -6 dB and 1.995 for 6 dB. Both passes write gained.wav, so
    // the second replaces the file of the first.
    for (const double db : { -6.0, 6.0 })
    {
        const auto gained = renderTo ("gained.wav", joined (args, { "--gain", juce::String (db) }));
        ASSERT_TRUE (gained.has_value()) << db;
        ASSERT_EQ (gained->audio.getNumSamples(), length) << db;
        const double ratio = std::pow (10.0, db / 20.0);
        EXPECT_NEAR (gained->audio.getMagnitude (0, length) / plain->audio.getMagnitude (0, length), ratio, 1e-5 * ratio) << db;
        // The peak alone could be right while other samples are not, so each sample is held
        // against the plain one times the factor. The difference is computed in double and may
        // reach one millionth, room for the rounding of float samples.
        double worst = 0.0;
        for (int channel = 0; channel < plain->audio.getNumChannels(); ++channel)
            for (int i = 0; i < length; ++i)
                worst = std::max (worst, std::abs (gained->audio.getSample (channel, i) - ratio * plain->audio.getSample (channel, i)));
        EXPECT_LE (worst, 1e-6) << db;
    }
}
