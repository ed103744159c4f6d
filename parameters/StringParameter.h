#pragma once

#include "ByteStore.h"
#include "DataParameter.h"

namespace veldrin
{

/** A text (any bytes, zero bytes kept, at most maxBytes) that other threads can read while it
    is replaced. */
class StringParameter : public DataParameter
{
public:
    /** Creates a text parameter holding a copy of initialText, which must not be longer than maxBytes. */
    StringParameter (const std::string& name, const std::string& initialText);

    using DataParameter::setValue;

    /** A copy of the text. */
    std::string getDisplayText() const override;
    /** A text. */
    ValueForm getValueForm() const override;
    /** A copy of the text. */
    std::string getBytes() const override;
    /** The text becomes the size bytes at data and onValueChanged runs; longer texts than
        maxBytes change nothing. */
    void setValue (const void* data, size_t size) override;
    /** Installs payload as the text without allocating; returns the old text, or payload
        itself when it is too long. */
    std::unique_ptr<std::string> exchangeValue (std::unique_ptr<std::string> payload) override;
    /** Frees an old text once no reader can still see it. */
    void disposeValue (std::unique_ptr<std::string> previous) override;

private:
    ByteStore stringValue;
};

} // namespace veldrin
