#pragma once

/** Process-wide Xlib error handlers that keep X errors on the plug-in's own connection to the
    display from ending the host: a server without a window manager answers some of JUCE's window
    requests with errors, and a server that goes away breaks the connection, and Xlib's default
    handlers end the process in both cases. A connection is the plug-in's once adopted, and from the
    moment JUCE watches it in the plug-in's event loop. Errors on every other connection reach the
    handlers that were installed before. Linux only. */
class XErrorGuard
{
public:
    /** Installs the handlers, once, into the libX11 the process has loaded; false when none is
        loaded. Any thread. */
    static bool install();

    /** Puts back the handlers found at install where ours are still in place. */
    static void uninstall();

    /** display (an Xlib Display) is the plug-in's: a broken connection on it does not end the
        process, and the event loop stops watching it. Needs install. */
    static void adopt (void* display);

    /** The adopted display has been closed. */
    static void release();
};
