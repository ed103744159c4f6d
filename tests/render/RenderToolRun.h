#pragma once

#include <juce_core/juce_core.h>

/** What one run of the render tool printed and how it ended. */
struct RenderToolRun
{
    int status = -1;
    juce::String out, err;

    /** Runs the tool with these arguments in the folder, waiting for it to end. */
    static RenderToolRun start (const juce::StringArray& args, const juce::File& folder);
};
