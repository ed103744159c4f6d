#include "WakeSignal.h"

#include <cerrno>
#include <system_error>

namespace veldrin
{

WakeSignal::WakeSignal()
{
    if (sem_init (&semaphore, 0, 0) != 0)
        throw std::system_error (errno, std::generic_category(), "sem_init");
}

WakeSignal::~WakeSignal()
{
    sem_destroy (&semaphore);
}

void WakeSignal::notify() noexcept
{
    sem_post (&semaphore);
}

void WakeSignal::wait() noexcept
{
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
}

} // namespace veldrin
