/*
 * Wraps a kernel semaphore on Windows and a POSIX one elsewhere. Both start at 0, so a wait sleeps
 * until a notify raises the count, and two early notifies let two waits through.
 */
#include "WakeSignal.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <climits>
#else
#include <cerrno>
#endif

namespace veldrin
{

#ifdef _WIN32
WakeSignal::WakeSignal()
    : semaphore (CreateSemaphoreW (nullptr, 0, LONG_MAX, nullptr))
{
    if (semaphore == nullptr)
        throw std::system_error (static_cast<int> (GetLastError()), std::system_category(), "CreateSemaphore");
}

WakeSignal::~WakeSignal()
{
    CloseHandle (semaphore);
}

void WakeSignal::notify() noexcept
{
    ReleaseSemaphore (semaphore, 1, nullptr);
}

void WakeSignal::wait() noexcept
{
    WaitForSingleObject (semaphore, INFINITE);
}
#else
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
    // A signal handler can interrupt sem_wait before it has taken a count; EINTR marks that case,
    // so the wait starts again.
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
    }
}
#endif

} // namespace veldrin
