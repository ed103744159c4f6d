#pragma once

/** Makes X errors harmless for this process: a bare Xvfb answers some window requests of
    plug-in editors with errors, and Xlib's default handler ends the process on the first one. */
void ignoreXErrors();
