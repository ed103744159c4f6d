#pragma once

#include "Event.h"

namespace veldrin
{

/** A requested change given on the host's 0..1 scale. */
class ScaledEvent : public Event
{
public:
    using Event::Event;

    /** Performs the change: the parameter's setScaledValue with the requested value. */
    void apply() override;
};

} // namespace veldrin
