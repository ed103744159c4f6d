#pragma once

#include "Partial.h"

namespace Loris
{

/** Labels partials with the number of the harmonic of a constant reference frequency they follow. */
class Channelizer
{
public:
    Channelizer (double referenceFrequencyHz, double stretchFactor);

    void channelize (Partial& partial) const;

    template <typename Iterator>
    void channelize (Iterator begin, Iterator end) const
    {
        for (auto it = begin; it != end; ++it)
            channelize (*it);
    }

private:
    double reference;
    double stretch;
};

} // namespace Loris
