#pragma once

/** Whether this process can show the instrument's windows: the one answer the progress window, the
    message boxes and the editor's warnings go by. */
class WindowSupport
{
public:
    /** True when a message loop exists and the desktop takes windows: a display is set (Linux), or
        the session makes windows (Windows; a service, or Wine without a display, does not). Any thread. */
    static bool canShowWindows();

    /** canShowWindows(), confirmed: JUCE found a screen on the display, which a display setting that
        names no reachable server lacks. Message thread only. */
    static bool hasScreen();
};
