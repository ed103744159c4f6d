// Xlib's names clash with JUCE's: this file includes no JUCE header.
#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace
{
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

Display* asDisplay (void* display) { return static_cast<Display*> (display); }
} // namespace

X11Windows::X11Windows()
{
    XInitThreads();
    XSetErrorHandler (ignoreErrors);
    display = XOpenDisplay (nullptr);
}

X11Windows::~X11Windows()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

unsigned long X11Windows::waitForWindow (const std::string& title, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (const auto window = findWindow (title))
            return window;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return 0;
}

unsigned long X11Windows::findWindow (const std::string& title)
{
    auto* x = asDisplay (display);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (x == nullptr || XQueryTree (x, DefaultRootWindow (x), &root, &parent, &children, &count) == 0)
        return 0;

    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes (x, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && XFetchName (x, children[i], &name) != 0 && name != nullptr)
        {
            if (title == name)
                found = children[i];
        }
        if (name != nullptr)
            XFree (name);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

void X11Windows::pressKey (unsigned long window, bool escape)
{
    auto* x = asDisplay (display);
    XEvent event {};
    event.xkey.display = x;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow (x);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode (x, escape ? XK_Escape : XK_Return);
    for (const int type : { KeyPress, KeyRelease })
    {
        event.type = type;
        XSendEvent (x, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush (x);
}
