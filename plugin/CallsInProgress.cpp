/*
 * Lists the thread of each running call in a state the Call co-owns, so its destructor can still
 * lock the mutex after the instance has gone.
 */
#include "CallsInProgress.h"

#include <algorithm>

CallsInProgress::Call::Call (CallsInProgress& calls) : state (calls.state)
{
    const std::lock_guard<std::mutex> hold (state->mutex);
    state->threads.push_back (std::this_thread::get_id());
}

CallsInProgress::Call::~Call()
{
    const std::lock_guard<std::mutex> hold (state->mutex);
    auto& threads = state->threads;
    // A thread with nested calls is listed once per call, so only one entry goes.
    threads.erase (std::find (threads.begin(), threads.end(), std::this_thread::get_id()));
    state->changed.notify_all();
}

bool CallsInProgress::Call::instanceOpen() const
{
    const std::lock_guard<std::mutex> hold (state->mutex);
    return state->open;
}

void CallsInProgress::close()
{
    const std::lock_guard<std::mutex> hold (state->mutex);
    state->open = false;
}

void CallsInProgress::waitForOtherThreads()
{
    const auto self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock (state->mutex);
    // This thread's own entries must pass, or it would wait for itself; an empty list passes too.
    state->changed.wait (lock, [&] { return std::all_of (state->threads.begin(), state->threads.end(), [&] (auto id) { return id == self; }); });
}
