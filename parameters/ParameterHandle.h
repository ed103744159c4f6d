#pragma once

#include <cstddef>

namespace veldrin
{

/** A parameter declared at compile time: its host index and name, with its kind as the type, so that
    code naming it through the handle cannot mistype it or treat it as another kind. */
template<typename Kind>
struct ParameterHandle
{
    size_t index;
    const char* name;
};

} // namespace veldrin
