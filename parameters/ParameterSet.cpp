/*
 * Keeps each parameter in a vector, whose position is the index, and in a map keyed by safe name.
 * Only the vector drives deletion, so add must fill both.
 */
#include "ParameterSet.h"

#include "Parameter.h"

namespace veldrin
{

ParameterSet::ParameterSet() = default;

ParameterSet::~ParameterSet()
{
    deleteAll();
}

Parameter* ParameterSet::add (Parameter* parameter)
{
    // get reduces the name to its safe form first, so two different names with the same safe form
    // count as duplicates.
    if (parameter == nullptr || get (parameter->getName()) != nullptr)
        return nullptr;
    parametersByName.emplace (parameter->getSafeName(), parameter);
    parameters.push_back (parameter);
    return parameter;
}

size_t ParameterSet::size() const
{
    return parameters.size();
}

void ParameterSet::clear()
{
    // deleteAll leaves dangling pointers in both containers; emptying them keeps the destructor
    // from deleting twice.
    deleteAll();
    parameters.clear();
    parametersByName.clear();
}

Parameter* ParameterSet::operator[] (const std::string& name) const
{
    return get (name);
}

Parameter* ParameterSet::operator[] (size_t index) const
{
    return get (index);
}

Parameter* ParameterSet::get (const std::string& name) const
{
    const auto found = parametersByName.find (Parameter::makeSafeName (name));
    return found != parametersByName.end() ? found->second : nullptr;
}

Parameter* ParameterSet::get (size_t index) const
{
    return parameters.at (index);
}

void ParameterSet::deleteAll()
{
    for (Parameter* parameter : parameters)
        delete parameter;
}

} // namespace veldrin
