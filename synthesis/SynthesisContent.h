#pragma once

#include "RecordQueue.h"
#include "SynthPartial.h"
#include "SynthesisTables.h"

#include <cstddef>
#include <memory>
#include <vector>

/** One synthesizer's hold on a sound: the shared tables, its own playback states, note buffer and
    active-record queue, built off the audio thread so that the synthesizer can take them over in constant time. */
class SynthesisContent
{
public:
    /** Sizes the states, queue and a zeroed buffer for the tables at the given rate (allocates). */
    SynthesisContent (std::shared_ptr<const SynthesisTables> tables, double sampleRate);

    /** Number of playback records. */
    std::size_t numRecords() const noexcept { return states.size(); }

private:
    friend class RealtimeSynthesizer;

    std::shared_ptr<const SynthesisTables> tables;
    std::vector<SynthPartial::State> states;
    std::vector<double> buffer;
    RecordQueue active;
    double sampleRate;
};
