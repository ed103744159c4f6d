#pragma once

#include "SynthPartial.h"

#include "loris/PartialList.h"

#include <cstddef>
#include <vector>

/** The playback records of one partial list: built once per install and read, never written,
    by every voice that plays the list, whatever its rate. */
class SynthesisTables
{
public:
    /** Builds one record per partial, in list order. Throws Loris::InvalidPartial for a partial without breakpoints. */
    SynthesisTables (const Loris::PartialList& partials, double fadeTime);

    /** Number of records. */
    std::size_t numRecords() const noexcept { return records.size(); }

    /** The record at index. */
    const SynthPartial& record (std::size_t index) const noexcept { return records[index]; }

    /** The record's numBreakpoints entries, from its fade-in entry on. */
    const SynthPartial::Entry* entriesOf (const SynthPartial& r) const noexcept { return entries.data() + r.firstEntry; }

    /** Time (s) at which the sound ends, fade-out included. */
    double getSoundEnd() const noexcept { return soundEnd; }

    /** Samples from the note start to the end of the sound at the given rate, plus one. */
    std::size_t bufferLength (double sampleRate) const noexcept;

    /** The largest amplitude of any entry. */
    double getLoudest() const noexcept { return loudest; }

    /** Number of entries of all records. */
    std::size_t numEntries() const noexcept { return entries.size(); }

private:
    void addRecord (const Loris::Partial& partial, double fadeTime);

    std::vector<SynthPartial> records;
    std::vector<SynthPartial::Entry> entries;
    double soundEnd;
    double loudest = 0.0;
};
