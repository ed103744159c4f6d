/*
 * Moves bytes from requester to parameter: construction copies, apply swaps, destruction disposes
 * of what was swapped out.
 */
#include "DataEvent.h"

#include "ByteStore.h"
#include "DataParameter.h"

namespace veldrin
{

DataEvent::DataEvent (DataParameter* target, const void* data, size_t dataSize, ParameterObserver* sender)
    : Event (target, 0.0, sender),
      dataParameter (target),
      payload (ByteStore::makeBuffer (data, dataSize)),
      size (dataSize)
{
}

DataEvent::~DataEvent()
{
    // Disposal may wait for readers, so it happens here and not in apply; an oversized payload
    // also returns this way.
    if (replaced != nullptr)
        dataParameter->disposeValue (std::move (replaced));
}

void DataEvent::apply()
{
    // The move leaves payload null, which makes a second call do nothing.
    if (payload != nullptr)
        replaced = dataParameter->exchangeValue (std::move (payload));
}

const void* DataEvent::getData() const noexcept
{
    return payload != nullptr && ! payload->empty() ? payload->data() : nullptr;
}

} // namespace veldrin
