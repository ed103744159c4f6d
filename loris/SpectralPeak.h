#pragma once

#include "Breakpoint.h"

namespace Loris
{

/** A spectral peak of one frame: its reassigned time (s) and the breakpoint it would add. */
struct SpectralPeak
{
    double time = 0.0;
    Breakpoint breakpoint;
};

} // namespace Loris
