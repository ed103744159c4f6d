#pragma once

#include "Partial.h"

#include <list>

namespace Loris
{

using PartialList = std::list<Partial>;

} // namespace Loris
