#include "SynthesisContent.h"

#include <utility>

SynthesisContent::SynthesisContent (std::shared_ptr<const SynthesisTables> shared, double rate)
    : tables (std::move (shared)),
      states (tables->numRecords()),
      buffer (tables->bufferLength (rate), 0.0),
      sampleRate (rate)
{
    active.allocate (states.size());
}
