#include "XErrorGuard.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace
{
using ErrorHandler = int (*) (Display*, XErrorEvent*);
using IOErrorHandler = int (*) (Display*);
using ExitHandler = void (*) (Display*, void*);

// Xlib's setters, from the copy of libX11 the process has loaded. Setting the exit handler of a
// connection came with libX11 1.8; without it a broken connection still ends the process.
struct Setters
{
    void* library = nullptr;
    ErrorHandler (*errorHandler) (ErrorHandler) = nullptr;
    IOErrorHandler (*ioErrorHandler) (IOErrorHandler) = nullptr;
    void (*ioErrorExitHandler) (Display*, ExitHandler, void*) = nullptr;
    int (*unlockDisplay) (Display*) = nullptr;
};

std::mutex installLock;
Setters setters;
std::atomic<ErrorHandler> previousErrorHandler { nullptr };
std::atomic<IOErrorHandler> previousIOErrorHandler { nullptr };
std::atomic<Display*> adopted { nullptr };
std::atomic<bool> lostReported { false };

// JUCE's event loop watches the connections of the plug-in's JUCE only, also one it is opening.
bool isOurs (Display* display)
{
    if (display == adopted.load())
        return true;
    const auto watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    return std::find (watched.begin(), watched.end(), ConnectionNumber (display)) != watched.end();
}

int ignoreOurErrors (Display* display, XErrorEvent* error)
{
    if (isOurs (display))
        return 0;
    const auto previous = previousErrorHandler.load();
    return previous != nullptr ? previous (display, error) : 0;
}

// A dead connection stays readable: the event loop would call on it without end.
void stopWatching (Display* display)
{
    if (lostReported.exchange (true))
        return;
    const int connection = ConnectionNumber (display);
    juce::MessageManager::callAsync ([connection] { juce::LinuxEventLoop::unregisterFdCallback (connection); });
}

int surviveOurLostConnection (Display* display)
{
    if (display == adopted.load())
    {
        stopWatching (display);
        return 0;
    }
    const auto previous = previousIOErrorHandler.load();
    return previous != nullptr ? previous (display) : 0;
}

// Xlib reports a broken connection holding the connection's lock, expecting the process to end:
// released here, or every other thread that touches the connection would wait for ever.
void keepRunning (Display* display, void*)
{
    if (setters.unlockDisplay != nullptr)
        setters.unlockDisplay (display);
}

template<typename Function>
Function symbol (void* library, const char* name)
{
    return reinterpret_cast<Function> (::dlsym (library, name));
}
} // namespace

bool XErrorGuard::install()
{
    const std::lock_guard<std::mutex> lock (installLock);
    if (setters.library != nullptr)
        return true;
    auto* library = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return false;
    setters = { library, symbol<decltype (setters.errorHandler)> (library, "XSetErrorHandler"),
                symbol<decltype (setters.ioErrorHandler)> (library, "XSetIOErrorHandler"),
                symbol<decltype (setters.ioErrorExitHandler)> (library, "XSetIOErrorExitHandler"),
                symbol<decltype (setters.unlockDisplay)> (library, "XUnlockDisplay") };
    previousErrorHandler = setters.errorHandler (ignoreOurErrors);
    previousIOErrorHandler = setters.ioErrorHandler (surviveOurLostConnection);
    return true;
}

// Whoever replaced our handlers since keeps theirs.
void XErrorGuard::uninstall()
{
    const std::lock_guard<std::mutex> lock (installLock);
    if (setters.library == nullptr)
        return;
    const auto current = setters.errorHandler (previousErrorHandler.load());
    if (current != ignoreOurErrors)
        setters.errorHandler (current);
    const auto currentIO = setters.ioErrorHandler (previousIOErrorHandler.load());
    if (currentIO != surviveOurLostConnection)
        setters.ioErrorHandler (currentIO);
    ::dlclose (setters.library);
    setters = {};
}

void XErrorGuard::adopt (void* display)
{
    auto* connection = static_cast<Display*> (display);
    if (adopted.exchange (connection) == connection)
        return;
    lostReported = false;
    const std::lock_guard<std::mutex> lock (installLock);
    if (setters.ioErrorExitHandler != nullptr)
        setters.ioErrorExitHandler (connection, keepRunning, nullptr);
}

void XErrorGuard::release()
{
    adopted = nullptr;
}
#endif
