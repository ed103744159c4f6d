#pragma once

#include "ByteStore.h"
#include "DataParameter.h"

namespace veldrin
{

/** Binary data that other threads can read while it is replaced. No part of the instrument
    creates one. */
class BlobParameter : public DataParameter
{
public:
    /** Creates an empty blob parameter. */
    explicit BlobParameter (const std::string& name);

    using DataParameter::setValue;

    /** The size, as "n bytes". */
    std::string getDisplayText() const override;
    /** The data becomes the size bytes at data and onValueChanged runs; more than maxBytes
        change nothing. */
    void setValue (const void* data, size_t size) override;
    /** Installs payload as the data without allocating; returns the old data, or payload itself
        when it is too long. */
    std::unique_ptr<std::string> exchangeValue (std::unique_ptr<std::string> payload) override;
    /** Frees old data once no reader can still see it. */
    void disposeValue (std::unique_ptr<std::string> previous) override;

    /** A copy of the data. */
    std::string getBytes() const override;

private:
    ByteStore bytes;
};

} // namespace veldrin
