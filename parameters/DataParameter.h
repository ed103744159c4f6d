#pragma once

#include "Parameter.h"

#include <cstddef>
#include <memory>
#include <string>

namespace veldrin
{

/** Base of the parameters whose value is a byte payload rather than a number: numeric
    setters are ignored and the scaled value is always 0. */
class DataParameter : public Parameter
{
public:
    /** The most bytes a payload holds: the longest path Linux opens. Longer payloads are refused,
        which also bounds the saved state that holds them. */
    static constexpr size_t maxBytes = 4096;

    /** Creates a data parameter (range 0..1, default 0, never used). */
    explicit DataParameter (const std::string& name);

    /** Always 0.0. */
    double getScaledValue() const override;
    /** Ignored. */
    void setValue (double v) override;
    /** Ignored. */
    void setScaledValue (double scaledValue) override;
    /** Bytes, unless the kind says otherwise. */
    ValueForm getValueForm() const override;

    /** Replaces the payload by the size bytes at data (none when data is null), then runs
        onValueChanged, even when the bytes are the same; more than maxBytes change nothing.
        Allocates. */
    virtual void setValue (const void* data, size_t size) = 0;

    /** Installs a payload built on another thread, without allocating or blocking, runs
        onValueChanged, and returns the replaced payload. A payload longer than maxBytes is not
        installed and comes back instead. payload must not be null. */
    virtual std::unique_ptr<std::string> exchangeValue (std::unique_ptr<std::string> payload) = 0;

    /** Frees a payload returned by exchangeValue once no reader can still see it. May wait:
        not for the audio thread. */
    virtual void disposeValue (std::unique_ptr<std::string> previous) = 0;
};

} // namespace veldrin
