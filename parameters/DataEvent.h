#pragma once

#include "Event.h"

#include <cstddef>
#include <memory>
#include <string>

namespace veldrin
{

class DataParameter;

/** A requested change of a data parameter's payload. The payload is copied by the requester, so
    applying it only swaps pointers; the replaced payload is freed with the event. */
class DataEvent : public Event
{
public:
    /** Copies size bytes at data (nothing when data is null or size is 0). */
    DataEvent (DataParameter* parameter, const void* data, size_t size, ParameterObserver* sender);
    ~DataEvent() override;

    /** Installs the copied payload in the parameter, without allocating; only the first call acts. */
    void apply() override;

    /** The target as a data parameter. */
    DataParameter* getDataParameter() const noexcept { return dataParameter; }
    /** The private copy of the payload; null when none was made, and once applied. */
    const void* getData() const noexcept;
    /** The requested size, also when no copy was made. */
    size_t getSize() const noexcept { return size; }

private:
    DataParameter* const dataParameter;
    std::unique_ptr<std::string> payload;
    std::unique_ptr<std::string> replaced;
    const size_t size;
};

} // namespace veldrin
