/*
 * Lets observers be walked without a lock while the list is being changed. Writers copy the
 * current snapshot, edit the copy and publish it; readers register in walkers before they load the
 * pointer, and publish waits on that counter before the old snapshot is freed.
 */
#include "ObserverList.h"

#include "ParameterObserver.h"

#include <algorithm>

namespace veldrin
{

ObserverList::ObserverList() : current (new Snapshot())
{
}

ObserverList::~ObserverList()
{
    delete current.load();
}

void ObserverList::add (ParameterObserver* observer)
{
    // Held from copy to publish, so two writers cannot start from the same snapshot and lose one
    // of the edits.
    const std::lock_guard<std::mutex> lock (writerMutex);
    auto next = std::make_unique<Snapshot> (*current.load());
    next->push_back (observer);
    publish (std::move (next));
}

void ObserverList::remove (ParameterObserver* observer)
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    auto next = std::make_unique<Snapshot> (*current.load());
    next->erase (std::remove (next->begin(), next->end(), observer), next->end());
    publish (std::move (next));
}

size_t ObserverList::size() const
{
    const ReaderCounter::Scope scope (walkers);
    return current.load()->size();
}

ParameterObserver* ObserverList::get (size_t index) const
{
    const ReaderCounter::Scope scope (walkers);
    const Snapshot& list = *current.load();
    // The list may have shrunk since the caller read size(), so the bound is checked against this
    // snapshot.
    return index < list.size() ? list[index] : nullptr;
}

void ObserverList::notify (const Parameter& parameter, bool realtimePriority, const ParameterObserver* sender) const
{
    // The walker stays registered through the calls, so a removed observer is never called
    // once remove() has returned.
    const ReaderCounter::Scope scope (walkers);
    for (ParameterObserver* observer : *current.load())
        if (observer != nullptr && observer != sender && observer->isRealtimePriority() == realtimePriority)
            observer->onParameterUpdated (&parameter);
}

void ObserverList::publish (std::unique_ptr<const Snapshot> next)
{
    // The swap comes before the wait, so later walkers find the new list; previous is freed on
    // return, after the wait.
    std::unique_ptr<const Snapshot> previous (current.exchange (next.release()));
    walkers.waitForReaders();
}

} // namespace veldrin
