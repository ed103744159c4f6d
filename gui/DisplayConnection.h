#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

/** Keeps the plug-in's connection to the X display open only while a window of the plug-in is
    shown: JUCE opens it with the first window, and it is closed within about a second after the
    last one has gone. A host that shows none of the plug-in's windows thus holds no connection of
    the plug-in's that a server could break or answer with errors. While the connection is open,
    XErrorGuard keeps its errors from ending the host. One per plug-in library, made on the plug-in's
    message thread when that starts; gone when JUCE shuts down. Linux only. */
class DisplayConnection : public juce::DeletedAtShutdown,
                          private juce::Timer,
                          private juce::LinuxEventLoopInternal::Listener
{
public:
    /** Follows JUCE's connection from now on; made through getInstance. */
    DisplayConnection();
    /** Closes the connection if it is still open and takes the error handlers out. */
    ~DisplayConnection() override;

    JUCE_DECLARE_SINGLETON (DisplayConnection, false)

private:
    void fdCallbacksChanged() override;
    void timerCallback() override;
    void follow();
    void close();

    JUCE_DECLARE_NON_COPYABLE (DisplayConnection)
};
#endif
