#pragma once

#include <string>

/** The top-level windows another part of this process (a plug-in with its own copy of JUCE) shows
    on the X display: found by title and answered through the XTEST extension, as if typed on the
    keyboard. Xlib stays inside X11Windows.cpp, since its names clash with JUCE's. */
class X11Windows
{
public:
    /** Opens $DISPLAY and checks for XTEST; X errors are ignored, so a window that goes away
        meanwhile is harmless. */
    X11Windows();
    ~X11Windows();
    X11Windows (const X11Windows&) = delete;
    X11Windows& operator= (const X11Windows&) = delete;

    /** True when the display is open and can take synthetic input. */
    bool isUsable() const noexcept { return display != nullptr && hasXTest; }

    /** Waits for a shown top-level window with this title; its id, or 0 on time-out. */
    unsigned long waitForWindow (const std::string& title, int timeoutMilliseconds);

    /** Types Return (the default button) or Escape into the window with this title until it goes
        away, as a user would whose first key came before the window was ready; false on time-out. */
    bool answer (const std::string& title, bool escape, int timeoutMilliseconds);

private:
    bool waitUntilGone (const std::string& title, int timeoutMilliseconds);
    void pressKey (unsigned long window, bool escape);
    unsigned long findWindow (const std::string& title);

    void* display = nullptr;
    bool hasXTest = false;
};
