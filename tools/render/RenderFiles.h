#pragma once

#include "RenderOptions.h"

#include <optional>
#include <vector>

/** The files one render reads and writes, compared as files rather than as spellings of paths, so
    that no output replaces an input or another output. */
class RenderFiles
{
public:
    /** The inputs and outputs the options name. */
    explicit RenderFiles (const RenderOptions& options);

    /** Adds a file the render reads that the options do not name; what describes it ("the sample"). */
    void addInput (const juce::File& file, const juce::String& what);

    /** One line naming the first output that is an input or an earlier output; nothing when none is. */
    std::optional<juce::String> findClash() const;

    /** Whether two paths lead to the same file: the same device and inode for files that exist, the
        same path once links and dots are resolved for files yet to be written. */
    static bool same (const juce::File& a, const juce::File& b);

private:
    struct Named
    {
        juce::File file;
        juce::String what;
    };

    std::vector<Named> inputs, outputs;
};
