#pragma once

#include "PartialList.h"

#include <algorithm>
#include <utility>

namespace Loris::PartialUtils
{

/** (earliest start, latest end) over the range; (0, 0) for an empty range. */
template<typename Iterator>
std::pair<double, double> timeSpan (Iterator begin, Iterator end)
{
    if (begin == end)
        return { 0.0, 0.0 };

    std::pair<double, double> span { begin->startTime(), begin->endTime() };
    for (auto it = begin; it != end; ++it)
    {
        span.first = std::min (span.first, it->startTime());
        span.second = std::max (span.second, it->endTime());
    }
    return span;
}

} // namespace Loris::PartialUtils
