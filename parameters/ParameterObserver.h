#pragma once

namespace veldrin
{

class Parameter;

/** Something that wants to hear about applied changes of a parameter. */
class ParameterObserver
{
public:
    virtual ~ParameterObserver() = default;

    /** True: told inside the drain of realtime events (audio thread, or the requester under
        direct dispatch). False: told on the dispatcher thread. */
    virtual bool isRealtimePriority() const = 0;

    /** Called after a change of parameter has been applied. */
    virtual void onParameterUpdated (const Parameter* parameter) = 0;
};

} // namespace veldrin
