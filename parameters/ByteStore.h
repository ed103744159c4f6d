#pragma once

#include "ReaderCounter.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace veldrin
{

/** A byte string that one thread replaces by publishing a prepared buffer, without allocating,
    while other threads take copies of it. */
class ByteStore
{
public:
    /** Creates a store holding a copy of initial. */
    explicit ByteStore (const std::string& initial);
    ~ByteStore();
    ByteStore (const ByteStore&) = delete;
    ByteStore& operator= (const ByteStore&) = delete;

    /** A copy of the current bytes; any thread. */
    std::string read() const;

    /** Publishes next (not null) and returns the replaced buffer; never allocates or blocks. */
    std::unique_ptr<std::string> exchange (std::unique_ptr<std::string> next) noexcept;

    /** Frees a buffer returned by exchange once no reader can still see it; may wait. */
    void dispose (std::unique_ptr<std::string> previous) const noexcept;

    /** A new buffer holding the size bytes at data; empty when data is null or size is 0. */
    static std::unique_ptr<std::string> makeBuffer (const void* data, size_t size);

private:
    std::atomic<std::string*> current;
    ReaderCounter readers;
};

} // namespace veldrin
