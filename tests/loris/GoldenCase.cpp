/*
 * Reads the manifest of golden analyses and reruns each case with the library. A case from
 * readManifest loads its own signal through samples, and analyse passes that signal through
 * analysis, labelling, sorting and optional quantisation. Manifest and signals are both looked up
 * below folder(), so they must sit under the same directory.
 */
#include "GoldenCase.h"

#include "WavFile.h"
#include "loris/Analyzer.h"
#include "loris/Channelizer.h"
#include "loris/Resampler.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string GoldenCase::folder()
{
    const char* overridden = std::getenv ("GLOSSOLARIA_GOLDEN_DIR");
    return overridden != nullptr ? overridden : GLOSSOLARIA_GOLDEN_DIR;
}

std::vector<GoldenCase> GoldenCase::readManifest()
{
    std::vector<GoldenCase> cases;
    std::ifstream in (folder() + "/manifest.txt");
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields (line);
        GoldenCase c;
        fields >> c.name >> c.wav >> c.resolution >> c.reference;
        // Flags may follow the four fixed fields in any order. --quantize also consumes the next
        // field as its rate, and unknown words are skipped.
        for (std::string flag; fields >> flag;)
        {
            if (flag == "--reverse")
                c.reverse = true;
            else if (flag == "--quantize")
                fields >> c.quantizeRate;
        }
        cases.push_back (c);
    }
    return cases;
}

std::vector<double> GoldenCase::samples (double& sampleRate) const
{
    const WavFile file (folder() + "/signals/" + wav);
    sampleRate = file.sampleRate();
    const std::size_t frames = file.numFrames();
    std::vector<double> mono (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // With 4 frames, reversing makes i = 0 read frame 3 and i = 3 read frame 0.
        const std::size_t frame = reverse ? frames - 1 - i : i;
        float value = file.sample (frame, 0);
        // The maximum is signed: -0.8 and 0.1 merge to 0.1, not to the louder sample.
        if (file.numChannels() == 2 && file.sample (frame, 1) > value)
            value = file.sample (frame, 1);
        mono[i] = value;
    }
    return mono;
}

Loris::PartialList GoldenCase::analyse() const
{
    double rate = 0.0;
    const auto signal = samples (rate);

    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    analyzer.analyze (signal, rate);
    std::vector<Loris::Partial> partials (analyzer.partials().begin(), analyzer.partials().end());

    Loris::Channelizer (reference, 0.0).channelize (partials.begin(), partials.end());
    // Stability keeps partials with equal start times in the order the analyzer gave them.
    std::stable_sort (partials.begin(), partials.end(),
                      [] (const Loris::Partial& a, const Loris::Partial& b) { return a.startTime() < b.startTime(); });

    if (quantizeRate > 0.0)
    {
        // The resampler takes an interval, so a rate of 100 becomes a step of 0.01.
        Loris::Resampler resampler (1.0 / quantizeRate);
        resampler.setPhaseCorrect (true);
        for (auto& partial : partials)
            resampler.quantize (partial);
    }
    return { partials.begin(), partials.end() };
}
