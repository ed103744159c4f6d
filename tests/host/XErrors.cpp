// Kept apart from JUCE: Xlib's names clash with JUCE's.
#include "XErrors.h"

#include <X11/Xlib.h>

namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void ignoreXErrors()
{
    XSetErrorHandler (ignoreError);
}
