#pragma once

#include "ByteStore.h"
#include "DataParameter.h"

namespace veldrin
{

/** A text (any bytes, zero bytes kept) that other threads can read while it is replaced. */
class StringParameter : public DataParameter
{
public:
    /** Creates a text parameter holding a copy of initialText. */
    StringParameter (const std::string& name, const std::string& initialText);

    using DataParameter::setValue;

    /** A copy of the text. */
    std::string getDisplayText() const override;
    /** The text becomes the size bytes at data; runs onValueChanged. */
    void setValue (const void* data, size_t size) override;
    /** Installs payload as the text without allocating; returns the old text. */
    std::unique_ptr<std::string> exchangeValue (std::unique_ptr<std::string> payload) override;
    /** Frees an old text once no reader can still see it. */
    void disposeValue (std::unique_ptr<std::string> previous) override;

private:
    ByteStore stringValue;
};

} // namespace veldrin
