#pragma once

#include "ImageKnob.h"

namespace veldrin
{

/** The editor's knob: an ImageKnob drawing the film strip filed as "large_knob". */
class ImageKnobLarge : public ImageKnob
{
public:
    ImageKnobLarge (ConcurrentParameterSet* parameters, const std::string& parameterName, ResourceCache* resources);
    ~ImageKnobLarge() override = default;
};

} // namespace veldrin
