#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** What one run of the render tool printed and how it ended. */
struct RenderToolRun
{
    int status = -1;
    juce::String out, err;

    /** Runs the tool with these arguments in the folder, waiting for it to end. */
    static RenderToolRun start (const juce::StringArray& args, const juce::File& folder);

    /** Runs the tool as start() does, but bound by file permissions even when the tests run as root;
        nothing when root cannot give up the capabilities that override them here. */
    static std::optional<RenderToolRun> startBoundByPermissions (const juce::StringArray& args, const juce::File& folder);

private:
    static RenderToolRun startWith (const juce::String& launcher, const juce::StringArray& args, const juce::File& folder);
};
