// Sample files travel with shared projects: any bytes named .wav, .aiff, .flac or .ogg must be
// refused or analysed into well-formed partials, within a small time and memory budget.
#include "QuietPrompt.h"

#include "analysis/SampleAnalyzer.h"
#include "analysis/SampleFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Longer signals are skipped, not analysed: they only cost time, and the file
// reader's own limits are what the fuzzer is after.
constexpr juce::int64 mostFrames = 1 << 15;
constexpr double resolutions[] = { 30.0, 90.0, 440.0, 2500.0 };

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "sample fuzzer: %s\n", what);
    std::abort();
}

// The reader is chosen by the file's extension, as for a user's file: the input's own
// signature picks it, and inputs without one take each extension in turn.
const char* extensionFor (const std::uint8_t* data, std::size_t size)
{
    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    if (size >= 4)
    {
        const juce::String magic ((const char*) data, 4);
        if (magic == "RIFF" || magic == "RF64" || magic == "BW64")
            return extensions[0];
        if (magic == "FORM")
            return extensions[1];
        if (magic == "fLaC")
            return extensions[2];
        if (magic == "OggS")
            return extensions[3];
    }
    return extensions[size % 4];
}

void checkPartials (const Loris::PartialList& partials)
{
    double previousStart = -INFINITY;
    for (const auto& partial : partials)
    {
        if (partial.empty())
            fail ("an empty partial");
        if (partial.startTime() < previousStart)
            fail ("partials not sorted by start time");
        previousStart = partial.startTime();
        for (const auto& [time, point] : partial)
            if (! std::isfinite (time) || time < 0.0 || ! std::isfinite (point.frequency()) || point.frequency() < 0.0
                || ! std::isfinite (point.amplitude()) || point.amplitude() < 0.0
                || ! (point.bandwidth() >= 0.0 && point.bandwidth() <= 1.0) || ! std::isfinite (point.phase()))
                fail ("a breakpoint that cannot be played");
    }
}

class Subject
{
public:
    Subject()
    {
        formats.registerBasicFormats();
        analyzer.setPrompt (std::make_unique<QuietPrompt>());
        folder.createDirectory();
    }

    ~Subject() { folder.deleteRecursively(); }

    void analyse (const std::uint8_t* data, std::size_t size)
    {
        const auto file = folder.getChildFile (juce::String ("input") + extensionFor (data, size));
        if (! file.replaceWithData (data, size))
            fail ("cannot write the input file");

        const auto reader = SampleFile::open (formats, file);
        if (reader == nullptr || reader->lengthInSamples > mostFrames)
            return;

        SampleAnalyzer::Settings settings;
        settings.sound.filePath = file.getFullPathName();
        settings.sound.frequencyResolution = resolutions[size % 4];
        settings.samplePitch = 110.0;
        settings.sound.reverse = size % 2 == 1;
        const auto before = analyzer.copyPartials().size();
        if (analyzer.runAndWait (settings) == SampleAnalyzer::Outcome::analysed)
            checkPartials (analyzer.copyPartials());
        else if (analyzer.copyPartials().size() != before)
            fail ("a failed run changed the partials");
    }

private:
    const juce::File folder = juce::File::createTempFile ("glossolaria-fuzz");
    juce::AudioFormatManager formats;
    SampleAnalyzer analyzer { formats, "fuzz" };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Subject subject;
    subject.analyse (data, size);
    return 0;
}
