#pragma once

#include "Partial.h"

namespace Loris
{

/** Labels partials with the number of the harmonic of a constant reference frequency they follow. */
class Channelizer
{
public:
    /** Labels count harmonics of the reference; a non-zero stretch is accepted but labels stay on the plain harmonic scale. */
    Channelizer (double referenceFrequencyHz, double stretchFactor);

    /** Sets the label to the harmonic number nearest the mean breakpoint frequency; an empty partial is left unchanged. */
    void channelize (Partial& partial) const;

    template<typename Iterator>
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
