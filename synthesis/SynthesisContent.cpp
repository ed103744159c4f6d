/*
 * Sizes states and list through the member, as shared is already moved from.
 */
#include "SynthesisContent.h"

#include <utility>

SynthesisContent::SynthesisContent (std::shared_ptr<const SynthesisTables> shared)
    : tables (std::move (shared)),
      states (tables->numRecords()),
      active (tables->numRecords(), 0)
{
}
