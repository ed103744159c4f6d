#pragma once

#include "ParameterHandle.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace veldrin
{

class Parameter;

/** Owns parameters in the order they were added (the position is the host index) and finds
    them by safe name. Filled during construction, then only read. */
class ParameterSet
{
public:
    ParameterSet();
    /** Deletes every parameter, in order. */
    virtual ~ParameterSet();
    ParameterSet (const ParameterSet&) = delete;
    ParameterSet& operator= (const ParameterSet&) = delete;

    /** Takes ownership of parameter and returns it; null (and the caller keeps it) when it is
        null or its safe name is taken. */
    virtual Parameter* add (Parameter* parameter);
    /** Number of parameters. */
    virtual size_t size() const;
    /** Deletes every parameter and empties the set. */
    virtual void clear();
    /** Same as get (name). */
    virtual Parameter* operator[] (const std::string& name) const;
    /** Same as get (index). */
    virtual Parameter* operator[] (size_t index) const;
    /** The parameter whose safe name equals that of name, or null. Allocates. */
    virtual Parameter* get (const std::string& name) const;
    /** The parameter at index; throws std::out_of_range when index is not below size(). */
    virtual Parameter* get (size_t index) const;

    /** The parameter handle declares; the set must hold it at the handle's index, of its kind. */
    template<typename Kind>
    Kind& get (ParameterHandle<Kind> handle) const
    {
        return static_cast<Kind&> (*get (handle.index));
    }

private:
    void deleteAll();

    std::map<std::string, Parameter*> parametersByName;
    std::vector<Parameter*> parameters;
};

} // namespace veldrin
