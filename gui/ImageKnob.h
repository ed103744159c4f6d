#pragma once

#include "MessageThreadRelay.h"
#include "PluginParameterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace veldrin
{

/** A rotary slider bound to a parameter's 0..1 scaled value that draws one frame of a film strip:
    square frames stacked from top to bottom, the first for 0 and the last for 1. Changes made
    elsewhere reach it on the dispatcher thread and are shown on the message thread. */
class ImageKnob : public juce::Slider,
                  public PluginParameterComponent
{
public:
    ImageKnob (ConcurrentParameterSet* parameters, const std::string& parameterName, ResourceCache* resources,
               const juce::String& imageName);
    ~ImageKnob() override;

    void paint (juce::Graphics& g) override;
    void valueChanged() override;
    /** Dispatcher thread: the knob follows the parameter's current value on the message thread. */
    void onParameterUpdated (const Parameter* changed) override;

    /** The film-strip frame shown for the current value. */
    int getFrameIndex() const;

private:
    void followParameter();

    juce::Rectangle<int> sourceRect;
    int frameSize = 0;
    double maxFrameIndex = 0.0;
    MessageThreadRelay relay { [this] { followParameter(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageKnob)
};

} // namespace veldrin
