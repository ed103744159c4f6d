/*
 * Drives a film-strip knob in both directions between slider and parameter. A drag ends in
 * valueChanged(), which requests the slider's value from the parameter set. A change made
 * elsewhere enters onParameterUpdated() on the dispatcher thread, and the relay carries it to
 * followParameter() on the message thread, which sets the slider without notification so that the
 * change is not requested again.
 */
#include "ImageKnob.h"

#include "parameters/Parameter.h"

namespace veldrin
{

ImageKnob::ImageKnob (ConcurrentParameterSet* parameterSet, const std::string& parameterName, ResourceCache* resources,
                      const juce::String& imageName)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      PluginParameterComponent (parameterSet, parameterName, resources, imageName)
{
    if (imageStates != nullptr && imageStates->normal.isValid())
    {
        const auto& strip = imageStates->normal;
        frameSize = strip.getWidth();
        // A strip 100 wide and 6400 high holds 64 frames, so the last index is 63.
        maxFrameIndex = (double) (strip.getHeight() / strip.getWidth() - 1);
    }
    sourceRect = { 0, 0, frameSize, frameSize };
    setRange (0.0, 1.0, 0.0);
    if (parameter != nullptr)
        setValue (parameter->getScaledValue(), juce::dontSendNotification);
    bind();
}

// The dispatcher must be done with this knob before its relay and slider go.
ImageKnob::~ImageKnob()
{
    unbind();
}

void ImageKnob::paint (juce::Graphics& g)
{
    // Without a valid strip frameSize stays 0, and imageStates may be null.
    if (frameSize == 0)
        return;
    sourceRect.setY (getFrameIndex() * frameSize);
    g.drawImageTransformed (imageStates->normal.getClippedImage (sourceRect), {}, false);
}

void ImageKnob::valueChanged()
{
    setParameterValue (getValue());
}

void ImageKnob::onParameterUpdated (const Parameter*)
{
    relay.request();
}

int ImageKnob::getFrameIndex() const
{
    // Truncates: with a last index of 63, 0.5 gives 31.5 and so frame 31, and the last frame
    // appears only at 1.
    return (int) (maxFrameIndex * getValue());
}

void ImageKnob::followParameter()
{
    setValue (parameter->getScaledValue(), juce::dontSendNotification);
}

} // namespace veldrin
