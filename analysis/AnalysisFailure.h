#pragma once

#include <juce_core/juce_core.h>

/** Why a run of the analysis job made no sound, as a value: what failed, with which file, and what
    is wrong. The job hands it to its prompt and keeps it with its outcome; whoever tells the user
    words it. */
struct AnalysisFailure
{
    enum class What
    {
        fileUnusable, /**< the file cannot be read as audio; detail says why */
        declined, /**< nobody agreed to load a sample this long */
        outOfMemory, /**< reading or analysing it needs more memory than there is */
        analysisError /**< the analysis raised an error; detail is its text */
    };

    What what;
    juce::String path; /**< the sample file */
    juce::String detail; /**< what is wrong with the file, or the error's text; may be empty */

    /** The title of the warning box: the instrument's own words. */
    static juce::String title();

    /** The warning box's text: the instrument's apology, then (for all but a declined sample) a line
        saying what failed. */
    juce::String message() const;
};
