#include "RealtimeSynthesizer.h"

#include "SegmentKernel.h"
#include "WrapPhase.h"

#include "loris/Exception.h"

#include <algorithm>
#include <utility>

void RealtimeSynthesizer::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    rewind();
}

SynthesisContent RealtimeSynthesizer::prepare (const Loris::PartialList& partials) const
{
    return prepare (std::make_shared<const SynthesisTables> (partials, fadeTime));
}

SynthesisContent RealtimeSynthesizer::prepare (std::shared_ptr<const SynthesisTables> shared) const
{
    return SynthesisContent (std::move (shared));
}

void RealtimeSynthesizer::install (SynthesisContent& content) noexcept
{
    tables.swap (content.tables);
    quietAmplitude = tables != nullptr ? quietFraction * tables->getLoudest() : 0.0;
    states.swap (content.states);
    stamps.swap (content.stamps);
    active.swap (content.active);
    note = 1;
    ratio = 1.0;
    rewind();
}

void RealtimeSynthesizer::setPartials (const Loris::PartialList& partials)
{
    auto content = prepare (partials);
    install (content);
}

// Records pick up the ratio when they start, and a new mark value leaves the last note's schedule
// marks behind, so a note start costs the same whatever the length of the sound.
void RealtimeSynthesizer::reset (double factor) noexcept
{
    ratio *= factor;
    if (++note == 0)
    {
        std::fill (stamps.begin(), stamps.end(), std::uint8_t { 0 });
        note = 1;
    }
    rewind();
}

void RealtimeSynthesizer::rewind() noexcept
{
    nextRecord = 0;
    totalSamples = 0;
    generated = 0;
    numActive = 0;
}

void RealtimeSynthesizer::render (float* out, int count)
{
    advance (count);
    generate (out, count);
}

// Records are in ascending start order, so the first one starting beyond the block ends the search.
void RealtimeSynthesizer::advance (int count)
{
    totalSamples += count;
    for (std::size_t n = 0; n < numActive; ++n)
        schedule (active[n], count);

    while (nextRecord < numRecords())
    {
        const auto& record = tables->record (static_cast<std::size_t> (nextRecord));
        if (static_cast<std::int64_t> (sampleIndex (tables->entriesOf (record)->time)) > totalSamples)
            break;
        start (nextRecord);
        schedule (nextRecord, count);
        active[numActive++] = nextRecord++;
    }
}

void RealtimeSynthesizer::start (int index) noexcept
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    auto& state = states[static_cast<std::size_t> (index)];
    state.scheduledSamp = sampleIndex (tables->entriesOf (record)->time);
    state.scheduledIndex = 0;
    enterSegment (state, record, 0, 0.0);
}

// A block renders each record in whole segments until it has rendered at least count samples from where
// it stood; the next block starts that record over at the phase stored for the entry reached. The schedule
// keeps that bookkeeping only and marks each entry reached for the rendering.
void RealtimeSynthesizer::schedule (int index, int count)
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    auto& state = states[static_cast<std::size_t> (index)];
    if (state.scheduledIndex >= record.numBreakpoints - 1)
        return;

    const auto* entries = tables->entriesOf (record);
    std::int64_t rendered = 0;
    for (int i = state.scheduledIndex + 1; i < record.numBreakpoints; ++i)
    {
        const auto tgtSamp = sampleIndex (entries[i].time);
        if (tgtSamp < state.scheduledSamp)
            LORIS_THROW (Loris::AssertionFailure, "tgtSamp >= p.state.currentSamp");
        rendered += tgtSamp - state.scheduledSamp;
        state.scheduledSamp = tgtSamp;
        if (rendered >= count)
        {
            state.scheduledIndex = i;
            stamps[record.firstEntry + static_cast<std::uint32_t> (i)] = note;
            return;
        }
    }
    state.scheduledIndex = record.numBreakpoints;
}

// Every active record renders exactly the samples of the piece; those that reach their end leave the list.
void RealtimeSynthesizer::generate (float* out, int count) noexcept
{
    const std::int64_t from = generated;
    generated += count;
    std::size_t kept = 0;
    for (std::size_t n = 0; n < numActive; ++n)
        if (renderRecord (active[n], from, generated, out))
            active[kept++] = active[n];
    numActive = kept;
}

// Returns false once the record has been rendered to its end.
bool RealtimeSynthesizer::renderRecord (int index, std::int64_t from, std::int64_t to, float* out) noexcept
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    const auto* entries = tables->entriesOf (record);
    auto& state = states[static_cast<std::size_t> (index)];

    while (state.segment < record.numBreakpoints - 1)
    {
        const auto segment = segmentAt (entries, state.segment);
        const auto length = static_cast<double> (segment.end - state.segmentStart);
        const std::int64_t begin = std::max<std::int64_t> (from, state.segmentStart);
        const std::int64_t end = std::min<std::int64_t> (to, segment.end);
        // A silent segment adds nothing, and the phase it would leave is replaced before it is used.
        if (end > begin && (segment.startAmplitude != 0.0 || segment.endAmplitude != 0.0))
        {
            // The increments are the means of the instantaneous frequencies at neighbouring samples.
            const double halfStep = (segment.endFrequency - segment.startFrequency) * 0.5 / length;
            const auto k = static_cast<double> (begin - state.segmentStart);
            const double amplitudeStep = (segment.endAmplitude - segment.startAmplitude) / length;
            const bool quiet = std::max (segment.startAmplitude, segment.endAmplitude) < quietAmplitude;
            state.segmentPhase = (quiet ? SegmentKernel::addQuiet : SegmentKernel::add) (
                out + (begin - from), static_cast<int> (end - begin), static_cast<float> (state.segmentPhase),
                segment.startFrequency + (2.0 * k + 1.0) * halfStep, 2.0 * halfStep,
                segment.startAmplitude + k * amplitudeStep, amplitudeStep);
        }
        if (segment.end > to)
            return true;

        enterSegment (state, record, state.segment + 1, wrapPhase (state.segmentPhase));
    }
    return false;
}

// A segment starts at the phase where the last one ended, or at its entry's own phase where the schedule
// restarted the record; one that starts from silence takes the phase that arrives at the next entry's own.
void RealtimeSynthesizer::enterSegment (SynthPartial::State& state, const SynthPartial& record, int segment, double continuedPhase) noexcept
{
    const auto* entries = tables->entriesOf (record);
    state.segment = segment;
    state.segmentStart = sampleIndex (entries[segment].time);
    double phase = stamps[record.firstEntry + static_cast<std::uint32_t> (segment)] == note
                     ? wrapPhase (storedPhase (entries[segment]))
                     : continuedPhase;
    if (segment + 1 < record.numBreakpoints)
    {
        const auto values = segmentAt (entries, segment);
        if (values.startAmplitude == 0.0)
        {
            const double travel = 0.5 * (values.startFrequency + values.endFrequency) * static_cast<double> (values.end - state.segmentStart);
            phase = wrapPhase (storedPhase (entries[segment + 1]) - travel);
        }
    }
    state.segmentPhase = static_cast<double> (static_cast<float> (phase));
}

// Above half the sample rate a partial would alias, so it is silenced instead.
RealtimeSynthesizer::Segment RealtimeSynthesizer::segmentAt (const SynthPartial::Entry* entries, int segment) const noexcept
{
    const auto& from = entries[segment];
    const auto& to = entries[segment + 1];
    Segment values;
    values.end = sampleIndex (to.time);
    values.startFrequency = radiansPerSample (from.frequency);
    values.endFrequency = radiansPerSample (to.frequency);
    values.startAmplitude = values.startFrequency > Loris::pi ? 0.0 : static_cast<double> (from.amplitude);
    values.endAmplitude = values.endFrequency > Loris::pi ? 0.0 : static_cast<double> (to.amplitude);
    return values;
}

double RealtimeSynthesizer::storedPhase (const SynthPartial::Entry& entry) const noexcept
{
    return ratio * entry.phase;
}

std::uint32_t RealtimeSynthesizer::sampleIndex (double time) const noexcept
{
    return static_cast<std::uint32_t> (time * sampleRate + 0.5);
}

double RealtimeSynthesizer::radiansPerSample (double hz) const noexcept
{
    return hz * ratio * Loris::twoPi / sampleRate;
}
