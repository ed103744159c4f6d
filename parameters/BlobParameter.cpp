/*
 * Holds a parameter's bytes in a ByteStore; setValue chains the allocating, installing and freeing
 * steps that callers may also run separately.
 */
#include "BlobParameter.h"

namespace veldrin
{

BlobParameter::BlobParameter (const std::string& name) : DataParameter (name), bytes (std::string())
{
}

std::string BlobParameter::getDisplayText() const
{
    return std::to_string (bytes.read().size()) + " bytes";
}

void BlobParameter::setValue (const void* data, size_t size)
{
    // An oversized buffer comes back uninstalled, so disposeValue frees either that or the old
    // data.
    disposeValue (exchangeValue (ByteStore::makeBuffer (data, size)));
}

std::unique_ptr<std::string> BlobParameter::exchangeValue (std::unique_ptr<std::string> payload)
{
    if (payload->size() > maxBytes)
        return payload;
    auto previous = bytes.exchange (std::move (payload));
    // Runs after publication, so getBytes called from it reads the new data.
    onValueChanged();
    return previous;
}

void BlobParameter::disposeValue (std::unique_ptr<std::string> previous)
{
    bytes.dispose (std::move (previous));
}

std::string BlobParameter::getBytes() const
{
    return bytes.read();
}

} // namespace veldrin
