#pragma once

#include "SynthPartial.h"
#include "SynthesisTables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** One synthesizer's hold on a sound: the shared tables and its own playback states and
    active-record list, built off the audio thread so that the synthesizer can take them over in constant time. */
class SynthesisContent
{
public:
    /** Sizes the states and list for the tables (allocates). */
    explicit SynthesisContent (std::shared_ptr<const SynthesisTables> tables);

    /** Number of playback records. */
    std::size_t numRecords() const noexcept { return states.size(); }

private:
    friend class RealtimeSynthesizer;

    std::shared_ptr<const SynthesisTables> tables;
    std::vector<SynthPartial::State> states;
    std::vector<int> active;
};
