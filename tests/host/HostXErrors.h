#pragma once

/** X errors on this host's own display (its JUCE's) are ignored: a bare X server answers some of
    a window's requests with errors, and Xlib's default handler ends the process. Errors on any
    other display, such as a plug-in's, still reach the handler that was there before. */
void ignoreXErrorsOfThisHost();

/** Closes this host's own connection to the X display, so that the server can end without
    taking the host with it. */
void closeThisHostsDisplay();
