#include "RealtimeSynthesizer.h"

#include "SegmentKernel.h"
#include "WrapPhase.h"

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
    active.swap (content.active);
    ratio = 1.0;
    rewind();
}

void RealtimeSynthesizer::setPartials (const Loris::PartialList& partials)
{
    auto content = prepare (partials);
    install (content);
}

// Records pick up the ratio when they start, so a note start costs the same whatever the length of the sound.
void RealtimeSynthesizer::reset (double factor) noexcept
{
    ratio *= factor;
    rewind();
}

void RealtimeSynthesizer::rewind() noexcept
{
    nextRecord = 0;
    totalSamples = 0;
    generated = 0;
    numActive = 0;
}

void RealtimeSynthesizer::render (float* out, int count) noexcept
{
    advance (count);
    generate (out, count);
}

// Records are in ascending start order, so the first one starting beyond the block ends the search.
void RealtimeSynthesizer::advance (int count) noexcept
{
    totalSamples += count;
    while (nextRecord < numRecords())
    {
        const auto& record = tables->record (static_cast<std::size_t> (nextRecord));
        if (static_cast<std::int64_t> (sampleIndex (tables->entriesOf (record)->time)) > totalSamples)
            break;
        start (nextRecord);
        active[numActive++] = nextRecord++;
    }
}

void RealtimeSynthesizer::start (int index) noexcept
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    enterSegment (states[static_cast<std::size_t> (index)], record, 0, 0.0);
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

        // The exact sum of the segment's increments: the chain's roundings do not pile up from segment to segment.
        const double travel = 0.5 * (segment.startFrequency + segment.endFrequency) * length;
        enterSegment (state, record, state.segment + 1, wrapPhase (state.entryPhase + travel));
    }
    return false;
}

// A segment starts at the phase where the last one ended, wherever the blocks fall, so the note does not
// depend on how the host splits it; one that starts from silence takes the phase that arrives at the next
// entry's own.
void RealtimeSynthesizer::enterSegment (SynthPartial::State& state, const SynthPartial& record, int segment, double continuedPhase) noexcept
{
    const auto* entries = tables->entriesOf (record);
    state.segment = segment;
    state.segmentStart = sampleIndex (entries[segment].time);
    double phase = continuedPhase;
    if (segment + 1 < record.numBreakpoints)
    {
        const auto values = segmentAt (entries, segment);
        if (values.startAmplitude == 0.0)
        {
            const double travel = 0.5 * (values.startFrequency + values.endFrequency) * static_cast<double> (values.end - state.segmentStart);
            phase = wrapPhase (storedPhase (entries[segment + 1]) - travel);
        }
    }
    state.entryPhase = static_cast<double> (static_cast<float> (phase));
    state.segmentPhase = state.entryPhase;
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
