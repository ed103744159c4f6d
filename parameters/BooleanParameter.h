#pragma once

#include "Parameter.h"

#include <atomic>

namespace veldrin
{

/** An on/off switch: any requested value above 0.5 switches it on, anything else off. */
class BooleanParameter : public Parameter
{
public:
    /** Creates a switch that starts off. */
    explicit BooleanParameter (const std::string& name);

    /** "Enabled" when on, else "Disabled". */
    std::string getDisplayText() const override;
    /** 1.0 when on, else 0.0. */
    double getScaledValue() const override;
    /** 1.0 when on, else 0.0. */
    double getValue() const override;
    /** Switches on when v > 0.5, then stores v as Parameter does; a value that is not finite changes nothing. */
    void setValue (double v) override;
    /** Same as setValue. */
    void setScaledValue (double scaledValue) override;
    /** True. */
    bool isSwitch() const override;
    /** 1.0 for values above 0.5, else 0.0. */
    double scaledFor (double value) const override;
    /** 1.0 for positions above 0.5, else 0.0. */
    double valueFor (double scaledValue) const override;
    /** "Enabled" for values above 0.5, else "Disabled". */
    std::string formatValue (double value) const override;

private:
    std::atomic<bool> switchedOn { false };
};

} // namespace veldrin
