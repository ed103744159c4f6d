#pragma once

#include "parameters/ConcurrentParameterSet.h"

/** The instrument's four parameters in their host order, with direct dispatch on,
    so that a state read applies its values before it returns. */
class FuzzedParameters : public veldrin::ConcurrentParameterSet
{
public:
    FuzzedParameters();

    /** Whether every value is finite and inside its parameter's range. */
    bool valuesInRange() const;
};
