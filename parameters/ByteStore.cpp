/*
 * Publishes byte strings through an atomic pointer; readers register while copying, and a replaced
 * buffer goes through dispose to be freed.
 */
#include "ByteStore.h"

namespace veldrin
{

ByteStore::ByteStore (const std::string& initial) : current (new std::string (initial))
{
}

ByteStore::~ByteStore()
{
    delete current.load();
}

std::string ByteStore::read() const
{
    // Registered before the pointer is loaded, so dispose waits until the copy is done.
    const ReaderCounter::Scope scope (readers);
    return *current.load();
}

std::unique_ptr<std::string> ByteStore::exchange (std::unique_ptr<std::string> next) noexcept
{
    return std::unique_ptr<std::string> (current.exchange (next.release()));
}

void ByteStore::dispose (std::unique_ptr<std::string> previous) const noexcept
{
    // A reader that loaded the old pointer may still be copying from it.
    readers.waitForReaders();
    previous.reset();
}

std::unique_ptr<std::string> ByteStore::makeBuffer (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return std::make_unique<std::string>();
    return std::make_unique<std::string> (static_cast<const char*> (data), size);
}

} // namespace veldrin
