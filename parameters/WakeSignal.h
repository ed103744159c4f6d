#pragma once

#ifndef _WIN32
#include <semaphore.h>
#endif

namespace veldrin
{

/** A counting wake-up: notify never blocks or locks, and a notify that comes before the wait
    is not lost. */
class WakeSignal
{
public:
    /** Creates the signal; throws std::system_error when the system refuses. */
    WakeSignal();
    ~WakeSignal();
    WakeSignal (const WakeSignal&) = delete;
    WakeSignal& operator= (const WakeSignal&) = delete;

    /** Wakes one wait, now or the next one to come; safe on the audio thread. */
    void notify() noexcept;

    /** Sleeps until a notify is available and consumes it. */
    void wait() noexcept;

private:
#ifdef _WIN32
    // The kernel's semaphore: winpthreads' sem_post takes a mutex. A HANDLE, kept from <windows.h>.
    void* semaphore;
#else
    sem_t semaphore;
#endif
};

} // namespace veldrin
