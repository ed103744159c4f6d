/*
 * Writes the sample path, pitch and resolution into the parameters and reads the path back as
 * UTF-8. The variants that take no resolution derive it from the pitch.
 */
#include "SampleChoice.h"

#include "Utf8Text.h"
#include "parameters/InstrumentParameters.h"

SampleChoice::SampleChoice (veldrin::ConcurrentParameterSet& parameterSet) noexcept : parameters (parameterSet)
{
}

juce::String SampleChoice::samplePath (const veldrin::ParameterSet& parameters)
{
    return utf8Text (parameters.get (InstrumentParameters::lastSamplePath).getDisplayText());
}

void SampleChoice::selectSample (const juce::File& file) const
{
    parameters.setData (InstrumentParameters::lastSamplePath, file.getFullPathName().toStdString(), nullptr);
}

void SampleChoice::tuneTo (double pitch) const
{
    // A pitch of 200 Hz gives a resolution of 0.8 * 200 = 160 Hz.
    tuneTo (pitch, resolutionFor (pitch));
}

// No sender: observers, the editor among them, hear of the change and show the stored values.
void SampleChoice::tuneTo (double pitch, double resolution) const
{
    parameters.set (InstrumentParameters::samplePitch, pitch, nullptr);
    parameters.set (InstrumentParameters::frequencyResolution, resolution, nullptr);
}

void SampleChoice::matchResolutionToPitch() const
{
    // Starts from the pitch as stored, so it suits a pitch changed by other means than tuneTo; the
    // pitch itself is left alone.
    const double pitch = parameters.get (InstrumentParameters::samplePitch).getValue();
    parameters.set (InstrumentParameters::frequencyResolution, resolutionFor (pitch), nullptr);
}
