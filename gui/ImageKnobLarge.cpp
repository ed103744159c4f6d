/*
 * Passes the image name "large_knob" to ImageKnob, which does all the work.
 */
#include "ImageKnobLarge.h"

namespace veldrin
{

ImageKnobLarge::ImageKnobLarge (ConcurrentParameterSet* parameterSet, const std::string& parameterName, ResourceCache* resources)
    : ImageKnob (parameterSet, parameterName, resources, "large_knob")
{
}

} // namespace veldrin
