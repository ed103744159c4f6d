#pragma once

#include "ReaderCounter.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace veldrin
{

class Parameter;
class ParameterObserver;

/** A copy-on-write list of observers: writers publish a new immutable list, walkers read a
    snapshot without locking, and a replaced list is freed only once no walker can see it. */
class ObserverList
{
public:
    ObserverList();
    ~ObserverList();
    ObserverList (const ObserverList&) = delete;
    ObserverList& operator= (const ObserverList&) = delete;

    /** Appends observer; no check for null or duplicates. Waits for walks in progress. */
    void add (ParameterObserver* observer);

    /** Removes every entry equal to observer. Once it returns, no walk can still call observer. */
    void remove (ParameterObserver* observer);

    /** Number of entries. */
    size_t size() const;

    /** The entry at index, or null when index is not below size(). */
    ParameterObserver* get (size_t index) const;

    /** Tells every non-null observer of the given priority except sender that parameter changed. */
    void notify (const Parameter& parameter, bool realtimePriority, const ParameterObserver* sender) const;

private:
    using Snapshot = std::vector<ParameterObserver*>;

    void publish (std::unique_ptr<const Snapshot> next);

    std::atomic<const Snapshot*> current;
    ReaderCounter walkers;
    std::mutex writerMutex;
};

} // namespace veldrin
