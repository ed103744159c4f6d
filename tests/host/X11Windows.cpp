/*
 * Finds top-level windows by exact title and types keys into them until they close. Waiting is
 * done by polling: each public wait repeats findWindow through pollUntil, and answer alternates a
 * key press with a shorter wait for the window to vanish. Windows may disappear between any two
 * requests, so X errors are ignored and failed requests are treated as no match.
 */
#include "X11Windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (20);
// How long answer gives a window to close before it types the key again.
constexpr int retryMilliseconds = 1000;

int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// JUCE names its windows in UTF-8, which XFetchName does not return.
std::string titleOf (Display* x, Window window)
{
    XTextProperty property {};
    if (XGetWMName (x, window, &property) == 0 || property.value == nullptr)
        return {};
    std::string title;
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted, and such a title is treated
    // as empty. The list may still have been allocated, so it is freed in either case.
    if (Xutf8TextPropertyToTextList (x, &property, &list, &count) == Success && count > 0)
        title = list[0];
    if (list != nullptr)
        XFreeStringList (list);
    XFree (property.value);
    return title;
}

// Tests the condition before looking at the clock, so it runs at least once even with a time-out
// of 0. The last test may end after the deadline.
template<typename Condition>
bool pollUntil (Condition condition, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);
    for (;;)
    {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for (pollInterval);
    }
}
} // namespace

X11Windows::X11Windows()
{
    // The handler is process-wide, so it also covers errors on connections opened elsewhere.
    XSetErrorHandler (ignoreErrors);
    display = XOpenDisplay (nullptr);
    int eventBase, errorBase, major, minor;
    hasXTest = display != nullptr && XTestQueryExtension (asDisplay (display), &eventBase, &errorBase, &major, &minor);
}

X11Windows::~X11Windows()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

unsigned long X11Windows::waitForWindow (const std::string& title, int timeoutMilliseconds)
{
    unsigned long found = 0;
    pollUntil ([&] { return (found = findWindow (title)) != 0; }, timeoutMilliseconds);
    return found;
}

bool X11Windows::waitUntilGone (const std::string& title, int timeoutMilliseconds)
{
    return pollUntil ([&] { return findWindow (title) == 0; }, timeoutMilliseconds);
}

// A window that is not there counts as answered, so wait for it to appear first. With a time-out
// of 2500 ms and a window that stays, keys go out at about 0, 1020 and 2040 ms, and the call fails
// at about 3040 ms.
bool X11Windows::answer (const std::string& title, bool escape, int timeoutMilliseconds)
{
    return pollUntil (
        [&]
        {
            const auto window = findWindow (title);
            if (window == 0)
                return true;
            pressKey (window, escape);
            return waitUntilGone (title, retryMilliseconds);
        },
        timeoutMilliseconds);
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
        // Unmapped windows are skipped, so one that is hidden but not destroyed counts as gone.
        if (XGetWindowAttributes (x, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && titleOf (x, children[i]) == title)
            found = children[i];
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

// Keys typed with XTEST take the server's own input path, as real ones do.
void X11Windows::pressKey (unsigned long window, bool escape)
{
    auto* x = asDisplay (display);
    XWindowAttributes attributes;
    // If the window has vanished, attributes is not filled in and its size must not be used.
    if (XGetWindowAttributes (x, window, &attributes) != 0)
        XWarpPointer (x, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
    XSetInputFocus (x, window, RevertToPointerRoot, CurrentTime);
    const auto keycode = XKeysymToKeycode (x, escape ? XK_Escape : XK_Return);
    // Press and release are separate events; without the second the key would stay down.
    XTestFakeKeyEvent (x, keycode, True, CurrentTime);
    XTestFakeKeyEvent (x, keycode, False, CurrentTime);
    XFlush (x);
}
