/*
 * Collects the files named by the options into inputs and outputs, then compares each output with
 * every input and with the outputs before it. The comparison asks the file system where it can, so
 * links and different spellings of one path count as the same file.
 */
#include "RenderFiles.h"

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

fs::path pathOf (const juce::File& file)
{
    // The string is UTF-8, which the plain path constructor would misread where the native narrow
    // encoding is another.
    return fs::u8path (file.getFullPathName().toStdString());
}

// The path with every link and dot of its existing part resolved.
fs::path resolved (const fs::path& path)
{
    // weakly_canonical accepts a path whose last parts do not exist yet; if it fails, the path is
    // only tidied as text.
    std::error_code error;
    auto result = fs::weakly_canonical (path, error);
    return error ? path.lexically_normal() : result;
}
} // namespace

RenderFiles::RenderFiles (const RenderOptions& options)
{
    if (! options.demo && options.sample != juce::File())
        addInput (options.sample, "the sample");
    if (options.midi != juce::File())
        addInput (options.midi, "the --midi file");
    if (options.state != juce::File())
        addInput (options.state, "the --state file");
    for (const auto& [file, option] : { std::pair { options.output, "--output" }, std::pair { options.plot, "--plot" },
                                        std::pair { options.saveState, "--save-state" } })
        if (file != juce::File())
            outputs.push_back ({ file, option });
}

void RenderFiles::addInput (const juce::File& file, const juce::String& what)
{
    inputs.push_back ({ file, what });
}

std::optional<juce::String> RenderFiles::findClash() const
{
    const auto clash = [] (const Named& output, const juce::String& what)
    { return output.what + " " + output.file.getFullPathName() + " would overwrite " + what + "; choose another file"; };
    for (auto output = outputs.begin(); output != outputs.end(); ++output)
    {
        for (const auto& input : inputs)
            if (same (output->file, input.file))
                return clash (*output, input.what);
        // Comparing with earlier outputs alone tests each pair once and never an output with
        // itself.
        for (auto earlier = outputs.begin(); earlier != output; ++earlier)
            if (same (output->file, earlier->file))
                return clash (*output, "the " + earlier->what + " file");
    }
    return std::nullopt;
}

bool RenderFiles::same (const juce::File& a, const juce::File& b)
{
    const auto x = pathOf (a), y = pathOf (b);
    std::error_code error;
    // Identity also catches hard links, which no path comparison can; it needs both files to
    // exist.
    if (fs::exists (x, error) && fs::exists (y, error))
        return fs::equivalent (x, y, error);
    return resolved (x) == resolved (y);
}
