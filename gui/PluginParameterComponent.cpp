/*
 * Looks up a control's parameter and images once, then links the control to the parameter through
 * bind() and unbind(). The constructor only fills the pointers, so a concrete control has to call
 * bind() itself. Requests go out through setParameterValue() with the control as sender.
 */
#include "PluginParameterComponent.h"

#include "parameters/Parameter.h"

namespace veldrin
{

PluginParameterComponent::PluginParameterComponent (ConcurrentParameterSet* parameterSet, const std::string& parameterName,
                                                    ResourceCache* resources, const juce::String& imageName)
    : parameters (parameterSet)
{
    parameter = parameters != nullptr ? parameters->get (parameterName) : nullptr;
    if (parameter == nullptr)
    {
        juce::Logger::writeToLog ("Could not bind component to parameter: " + juce::String::fromUTF8 (parameterName.c_str()));
        return;
    }

    if (resources == nullptr)
    {
        // A control that names no image needs no cache, so nothing is logged; its parameter is
        // bound either way.
        if (imageName.isNotEmpty())
            juce::Logger::writeToLog ("Could not initialize component with NULL ResourceCache");
        return;
    }
    imageStates = resources->get (imageName);
    if (imageStates == nullptr)
        juce::Logger::writeToLog ("Could not find image resource for component: " + imageName);
}

PluginParameterComponent::~PluginParameterComponent()
{
    unbind();
}

void PluginParameterComponent::setParameterValue (double scaledValue)
{
    // A parameter is only found through a non-null set, so this one test covers both pointers.
    if (parameter != nullptr)
        parameters->setScaled (parameter, scaledValue, this);
}

void PluginParameterComponent::bind()
{
    if (parameter != nullptr)
        parameter->addObserver (this);
}

void PluginParameterComponent::unbind()
{
    if (parameter != nullptr)
        parameter->removeObserver (this);
}

} // namespace veldrin
