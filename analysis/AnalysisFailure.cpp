/*
 * Words a failure for the user: a fixed apology, then text chosen by its kind.
 */
#include "AnalysisFailure.h"

juce::String AnalysisFailure::title()
{
    return "Ooops...";
}

juce::String AnalysisFailure::message() const
{
    const juce::String apology ("Glossolaria can not load file, sorry...");
    switch (what)
    {
        // The detail continues a sentence the path begins: "/a.wav" and "is not a full path" give
        // "/a.wav is not a full path".
        case What::fileUnusable:
            return apology + "\n" + path + " " + detail;
        case What::declined:
            return apology;
        case What::outOfMemory:
            return apology + "\nThere is not enough memory to load and analyse it.";
        case What::analysisError:
            return apology + "\n" + detail;
    }
    return apology;
}
