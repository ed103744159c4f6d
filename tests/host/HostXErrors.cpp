// Reaches the host's own X connection inside its copy of JUCE.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "HostXErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
XErrorHandler previousHandler = nullptr;

int ignoreErrorsOfThisHost (Display* display, XErrorEvent* error)
{
    // The lookup creates nothing, so handling an error opens no connection. With no instance,
    // errors go to the previous handler.
    const auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windows != nullptr && windows->getDisplay() == display)
        return 0;
    return previousHandler (display, error);
}
} // namespace

void ignoreXErrorsOfThisHost()
{
    // Call this once: a second call would store this handler as its own predecessor, and an error
    // on another display would recurse.
    previousHandler = XSetErrorHandler (ignoreErrorsOfThisHost);
}

void closeThisHostsDisplay()
{
    juce::XWindowSystem::deleteInstance();
}
