#pragma once

#include "DataParameter.h"
#include "EventDispatcher.h"
#include "EventScheduler.h"
#include "HostValueSlot.h"
#include "ParameterSet.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace veldrin
{

class ParameterObserver;

/** A parameter set whose parameters change only through requests: each request becomes an
    event that a drain of the realtime queue applies (audio thread, or at once under direct
    dispatch), telling realtime observers there and the others on a dispatcher thread. */
class ConcurrentParameterSet : public ParameterSet,
                               public EventScheduler
{
public:
    /** Starts the dispatcher thread and returns once it runs. Direct dispatch starts off. */
    ConcurrentParameterSet();
    /** Stops the dispatcher thread, drops queued events unapplied, deletes the parameters. */
    ~ConcurrentParameterSet() override;

    /** As ParameterSet::add; also prepares the parameter's host slot. Construction only. */
    Parameter* add (Parameter* parameter) override;
    /** As ParameterSet::clear; only while no change is in flight. */
    void clear() override;

    /** The audio thread's drain: applies the events queued before it began (later ones wait for
        the next call, in order), then pending host changes (a request supersedes a host change of
        the same parameter made before it). Never waits: returns false, leaving everything for the
        next call, when another thread drains. */
    virtual bool processRealtimeEvents();

    /** The drain for other threads: waits for a drain in progress, then applies the events queued
        before the call and pending host changes. Inside a drain on the same thread it returns at
        once and that drain takes the events queued so far too. */
    void flushRealtimeEvents();

    /** Requests scaledValue for the parameter at index (out of range: nothing) without locking or
        allocating; any thread, the audio thread included. Changes not yet applied are merged into
        the latest. Under direct dispatch it is applied before returning. */
    void setScaledFromHost (size_t index, double scaledValue);

    /** Requests value for parameter (of this set); sender is not told. Not on the audio thread. */
    virtual void set (Parameter* parameter, double value, ParameterObserver* sender);
    /** As set (Parameter*, ...) with get (index); throws std::out_of_range. */
    virtual void set (size_t index, double value, ParameterObserver* sender);
    /** As set (Parameter*, ...) with get (name); nothing when the name is unknown. */
    virtual void set (const std::string& name, double value, ParameterObserver* sender);
    /** As set (index, ...) for a declared parameter that holds a number. */
    template<typename Kind>
    void set (ParameterHandle<Kind> handle, double value, ParameterObserver* sender)
    {
        static_assert (! std::is_base_of_v<DataParameter, Kind>, "a data parameter takes setData");
        set (handle.index, value, sender);
    }

    /** Requests a value on the 0..1 scale for parameter. Not on the audio thread. */
    virtual void setScaled (Parameter* parameter, double scaledValue, ParameterObserver* sender);
    /** As setScaled (Parameter*, ...) with get (index); throws std::out_of_range. */
    virtual void setScaled (size_t index, double scaledValue, ParameterObserver* sender);
    /** As setScaled (Parameter*, ...) with get (name); nothing when the name is unknown. */
    virtual void setScaled (const std::string& name, double scaledValue, ParameterObserver* sender);
    /** Requests a copy of size bytes at data as the payload of a data parameter; nothing for
        other kinds. Not on the audio thread. */
    virtual void setData (Parameter* parameter, const void* data, size_t size, ParameterObserver* sender);
    /** As setData (Parameter*, ...) with get (index); throws std::out_of_range. */
    virtual void setData (size_t index, const void* data, size_t size, ParameterObserver* sender);
    /** As setData (Parameter*, ...) with get (name); nothing when the name is unknown. */
    virtual void setData (const std::string& name, const void* data, size_t size, ParameterObserver* sender);
    /** As setData (index, ...) with the bytes of a declared data parameter. */
    template<typename Kind>
    void setData (ParameterHandle<Kind> handle, const std::string& bytes, ParameterObserver* sender)
    {
        static_assert (std::is_base_of_v<DataParameter, Kind>, "only a data parameter takes bytes");
        setData (handle.index, bytes.data(), bytes.size(), sender);
    }

    /** Makes every later request drain at once on the requesting thread. */
    virtual void enableDirectDispatch();
    /** Leaves requests queued for the next processRealtimeEvents. */
    virtual void disableDirectDispatch();

    /** Routes event: realtime events to the realtime queue (requesting threads), finished ones
        to the dispatcher thread (draining thread only); refused once stopping. */
    void schedule (Event* event) override;

private:
    void drainHeld (uint64_t numEvents);
    void discard (Event* event);

    std::vector<std::unique_ptr<HostValueSlot>> hostSlots;
    std::unordered_map<const Parameter*, HostValueSlot*> slotsByParameter;
    std::mutex producerMutex;
    std::atomic<bool> draining { false };
    std::atomic<std::thread::id> drainingThread;
    uint64_t drainLimit = 0;
    EventDispatcher asyncDispatcher;
    EventDispatcher realtimeDispatcher;
    std::thread dispatcherThread;
    std::atomic<bool> directDispatch { false };
};

} // namespace veldrin
