#pragma once

#include "ResourceCache.h"
#include "parameters/ConcurrentParameterSet.h"
#include "parameters/ParameterObserver.h"

#include <string>

namespace veldrin
{

/** Binds a control to one parameter, found by name, and to its images in a resource cache. The
    control observes the parameter (told on the dispatcher thread) and requests its changes with
    itself as sender. Failures to bind are logged, and the missing pointer stays null. */
class PluginParameterComponent : public ParameterObserver
{
public:
    PluginParameterComponent (ConcurrentParameterSet* parameters, const std::string& parameterName, ResourceCache* resources,
                              const juce::String& imageName);
    /** Unregisters from the parameter. */
    ~PluginParameterComponent() override;

    /** False: controls are told of changes on the dispatcher thread, never on the audio thread. */
    bool isRealtimePriority() const override { return false; }

    /** Requests scaledValue (0..1) for the bound parameter, with this control as sender. */
    virtual void setParameterValue (double scaledValue);

    /** The bound parameter, or null. */
    Parameter* getParameter() const noexcept { return parameter; }

    /** The control's images, or null. */
    ResourceCache::ImageStates* getImageStates() const noexcept { return imageStates; }

protected:
    /** Starts notifications. A concrete control calls it last in its constructor: a notification
        that arrived earlier would reach a control whose own parts do not exist yet. */
    void bind();

    /** Stops notifications; once it returns none is running or will start. A concrete control
        calls it first in its destructor, before any of its own parts is gone. */
    void unbind();

    ConcurrentParameterSet* parameters;
    Parameter* parameter = nullptr;
    ResourceCache::ImageStates* imageStates = nullptr;
};

} // namespace veldrin
