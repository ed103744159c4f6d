#pragma once

namespace veldrin
{

class Parameter;
class ParameterObserver;

/** A requested change of a parameter's value. Created on the heap by the requester; applied by
    the realtime dispatcher and deleted by the non-realtime one. */
class Event
{
public:
    /** An event that sets parameter to value; sender (may be null) is not told of the change. */
    Event (Parameter* parameter, double value, ParameterObserver* sender);
    virtual ~Event();
    Event (const Event&) = delete;
    Event& operator= (const Event&) = delete;

    /** Performs the change: the parameter's setValue with the requested value. */
    virtual void apply();

    /** Called when the event leaves the non-realtime queue, is dropped at shutdown or is refused;
        true when the caller owns it and deletes it after this last step. */
    virtual bool detach();

    /** The target. */
    Parameter* getParameter() const noexcept { return parameter; }
    /** The requested value. */
    double getValue() const noexcept { return value; }
    /** True while the event still has to pass the realtime dispatcher. */
    bool isRealtime() const noexcept { return realtime; }
    /** Marks the realtime phase as done. */
    void clearRealtime() noexcept { realtime = false; }
    /** The observer that is not told of this change, or null. */
    ParameterObserver* getSender() const noexcept { return sender; }

private:
    Parameter* const parameter;
    const double value;
    bool realtime = true;
    ParameterObserver* const sender;
};

} // namespace veldrin
