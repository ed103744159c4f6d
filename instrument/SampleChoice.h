#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_core/juce_core.h>

/** What choosing a sample does to the instrument's settings: the sample's path is stored, and once
    its pitch is known Sample Pitch takes it and Frequency Resolution 0.8 times it, narrow enough to
    part neighbouring harmonics. The editor and the renderer both choose samples through it. */
class SampleChoice
{
public:
    /** Frequency Resolution as a share of Sample Pitch. */
    static constexpr double resolutionPerPitch = 0.8;

    /** Chooses through parameters, which must outlive it. */
    explicit SampleChoice (veldrin::ConcurrentParameterSet& parameters) noexcept;

    /** The resolution that suits a sample of this pitch. */
    static double resolutionFor (double pitch) noexcept { return resolutionPerPitch * pitch; }

    /** The path "Last Sample Path" holds, read as UTF-8. */
    static juce::String samplePath (const veldrin::ParameterSet& parameters);

    /** Stores file's full path as the instrument's sample. */
    void selectSample (const juce::File& file) const;

    /** Tunes the instrument to a sample of this pitch: Sample Pitch and the resolution that suits it. */
    void tuneTo (double pitch) const;

    /** As tuneTo (pitch), with a resolution of the caller's. */
    void tuneTo (double pitch, double resolution) const;

    /** Sets the resolution that suits the current Sample Pitch. */
    void matchResolutionToPitch() const;

private:
    veldrin::ConcurrentParameterSet& parameters;
};
