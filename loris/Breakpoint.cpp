/*
 * Folds extra noise energy into a breakpoint: squared amplitudes add up as energies, and the
 * bandwidth becomes the noise share of the new total.
 */
#include "Breakpoint.h"

#include <cmath>

namespace Loris
{

void Breakpoint::addNoiseEnergy (double energy)
{
    double total = amp * amp;
    const double noise = total * bw;
    if (total < noise)
        total = noise;

    if (noise + energy > 0.0)
    {
        bw = (noise + energy) / (total + energy);
        amp = std::sqrt (total + energy);
    }
    else
    {
        bw = 0.0;
        amp = std::sqrt (total - noise);
    }
}

} // namespace Loris
