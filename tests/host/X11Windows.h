#pragma once

#include <string>

/** The top-level windows another part of this process (a plug-in) shows on the X display, found
    by title and answered with key presses, as a user would. Xlib stays inside X11Windows.cpp. */
class X11Windows
{
public:
    /** Opens $DISPLAY; X errors are ignored, so a window that goes away meanwhile is harmless. */
    X11Windows();
    ~X11Windows();
    X11Windows (const X11Windows&) = delete;
    X11Windows& operator= (const X11Windows&) = delete;

    /** True when the display could be opened. */
    bool isOpen() const noexcept { return display != nullptr; }

    /** Waits for a shown top-level window with this title; its id, or 0 on time-out. */
    unsigned long waitForWindow (const std::string& title, int timeoutMilliseconds);

    /** Presses and releases Return (the default button) or Escape (Cancel) in window. */
    void pressKey (unsigned long window, bool escape);

private:
    unsigned long findWindow (const std::string& title);

    void* display = nullptr;
};
