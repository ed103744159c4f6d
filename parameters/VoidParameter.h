#pragma once

#include "Parameter.h"

namespace veldrin
{

/** A parameter without a value, for entries the host should not treat as settings.
    No part of the instrument creates one. */
class VoidParameter : public Parameter
{
public:
    /** Creates a void parameter. */
    explicit VoidParameter (const std::string& name);

    /** Always empty. */
    std::string getDisplayText() const override;
    /** Always 0.0. */
    double getScaledValue() const override;
    /** Ignored. */
    void setValue (double v) override;
    /** Ignored. */
    void setScaledValue (double scaledValue) override;
    /** None. */
    ValueForm getValueForm() const override;
};

} // namespace veldrin
