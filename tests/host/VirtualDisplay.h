#pragma once

#include <string>
#include <sys/types.h>

/** An X server of the test's own (Xvfb, without a window manager) on a display number it picks
    itself, so that the test can watch its clients and end it. */
class VirtualDisplay
{
public:
    /** Starts the server; isRunning tells whether it came up. */
    VirtualDisplay();
    /** Ends the server if it still runs. */
    ~VirtualDisplay();
    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    bool isRunning() const noexcept { return server > 0; }

    /** The display's name for DISPLAY, such as ":7". */
    const std::string& name() const noexcept { return displayName; }

    /** The number of client connections the server has open. */
    int clients() const;

    /** Waits until the server has count client connections; false on time-out. */
    bool waitForClients (int count, int timeoutMilliseconds) const;

    /** Ends the server, as when a session ends or the server fails. */
    void stop();

private:
    int openSockets() const;

    pid_t server = -1;
    std::string displayName;
    int ownSockets = 0;
};
