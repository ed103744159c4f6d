#pragma once

#include <cstddef>

/** While one exists, a single request to operator new for more than its limit fails with
    std::bad_alloc, on any thread. It also records the largest request it saw. One at a time. */
class AllocationLimit
{
public:
    explicit AllocationLimit (std::size_t bytes);
    ~AllocationLimit();

    AllocationLimit (const AllocationLimit&) = delete;
    AllocationLimit& operator= (const AllocationLimit&) = delete;

    /** The largest single request since construction, refused or not. */
    std::size_t largestRequest() const noexcept;
};
