#include "ReaderCounter.h"

#include <thread>

namespace veldrin
{

void ReaderCounter::waitForReaders() const noexcept
{
    // seq_cst pairs with enter(): a reader we miss here loads the pointer published before us.
    while (readers.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

} // namespace veldrin
