// Reaches JUCE's X connection (XWindowSystem) inside its GUI module.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "DisplayConnection.h"

#if JUCE_LINUX || JUCE_BSD
#include "XErrorGuard.h"

namespace
{
constexpr int lookInterval = 1000;

::Display* openDisplay()
{
    const auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr ? windows->getDisplay() : nullptr;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (DisplayConnection)

namespace juce
{
// Called by the plug-in's message thread when it starts (cmake/juce-patches/linux-message-thread.patch).
void watchDisplayConnection()
{
    DisplayConnection::getInstance();
}
} // namespace juce

DisplayConnection::DisplayConnection()
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    follow();
}

DisplayConnection::~DisplayConnection()
{
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    close();
    XErrorGuard::uninstall();
    clearSingletonInstance();
}

// JUCE watches a new connection before it creates any window on it: the handlers go in then, on
// whichever thread opens it. The connection itself is known only once JUCE has finished opening it.
void DisplayConnection::fdCallbacksChanged()
{
    if (juce::X11Symbols::getInstanceWithoutCreating() != nullptr)
        XErrorGuard::install();
    juce::MessageManager::callAsync (
        []
        {
            if (auto* connection = getInstanceWithoutCreating())
                connection->follow();
        });
}

// Message thread: takes the connection JUCE has opened as the plug-in's, and from then on looks
// every second whether a window still needs it.
void DisplayConnection::follow()
{
    auto* display = openDisplay();
    if (display == nullptr)
    {
        stopTimer();
        return;
    }
    if (XErrorGuard::install())
        XErrorGuard::adopt (display);
    if (! isTimerRunning())
        startTimer (lookInterval);
}

void DisplayConnection::timerCallback()
{
    if (juce::ComponentPeer::getNumPeers() == 0)
        close();
}

void DisplayConnection::close()
{
    stopTimer();
    if (openDisplay() == nullptr)
        return;
    juce::XWindowSystem::deleteInstance();
    XErrorGuard::release();
}
#endif
