#pragma once

#include <chrono>
#include <functional>
#include <vector>

/** Calls into one instance from several threads at once, each bounded in time. */
namespace concurrentcalls
{
/** Far more than any call of these tests needs, also under ThreadSanitizer. */
constexpr std::chrono::seconds callBound { 120 };

/** Ends the process with the reason: a call that never returns can never be joined. */
[[noreturn]] void timedOut (const char* what);

/** Runs every call on a thread of its own, all released at once, and returns once all have returned. */
void callAtOnce (const std::vector<std::function<void()>>& calls, const char* what);

/** Runs onMessageThread (if any) on this thread and every call of others on a thread of its own, all
    released at once; while waiting for the others, this thread keeps the message loop running. */
void callWithMessageThread (const std::function<void()>& onMessageThread, const std::vector<std::function<void()>>& others, const char* what);

/** Calls call until the time has passed, at least once. */
void repeatFor (std::chrono::milliseconds time, const std::function<void()>& call);
} // namespace concurrentcalls
