#pragma once

#include "RecordQueue.h"
#include "SynthPartial.h"

#include "loris/PartialList.h"

#include <cstddef>
#include <vector>

/** The playback records, note buffer and active-record queue for one partial list,
    built off the audio thread so that a synthesizer can take them over in constant time. */
class SynthesisContent
{
public:
    /** Builds one record per partial, in list order, and a zeroed buffer long enough for the
        whole sound at the given rate. Throws Loris::InvalidPartial for a partial without breakpoints. */
    SynthesisContent (const Loris::PartialList& partials, double sampleRate, double fadeTime);

    /** Buffer length for a sound ending at soundEnd seconds (fade-out included). */
    static std::size_t bufferLength (double soundEnd, double sampleRate) noexcept;

    /** Number of playback records. */
    std::size_t numRecords() const noexcept { return records.size(); }

private:
    friend class RealtimeSynthesizer;

    static SynthPartial makeRecord (const Loris::Partial& partial, double fadeTime);

    std::vector<SynthPartial> records;
    std::vector<double> buffer;
    RecordQueue active;
    double sampleRate;
    double soundEnd;
};
