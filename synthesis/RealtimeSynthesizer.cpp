#include "RealtimeSynthesizer.h"

#include "ScopedX87Precision.h"
#include "SegmentKernel.h"
#include "loris/PhaseMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

void RealtimeSynthesizer::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    rewind();
}

SynthesisContent RealtimeSynthesizer::prepare (const Loris::PartialList& partials) const
{
    const ScopedX87Precision precision;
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
    driftAmplitude = tables != nullptr ? driftFraction * tables->getLoudest() : 0.0;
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
    radiansPerHz = ratio * Loris::twoPi / sampleRate;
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
    const ScopedX87Precision precision;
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
    const auto* entries = tables->entriesOf (tables->record (static_cast<std::size_t> (index)));
    enterSegment (states[static_cast<std::size_t> (index)], entries, 0, segmentAt (entries, 0), 0.0);
}

// Every active record renders exactly the samples of the piece; those that reach their end leave the list.
void RealtimeSynthesizer::generate (float* out, int count) noexcept
{
    const ScopedX87Precision precision;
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
    const int last = record.numBreakpoints - 1;
    if (state.segment >= last)
        return false;

    for (auto segment = segmentAt (entries, state.segment);;)
    {
        renderStretch (state, segment, from, to, out);
        if (segment.end > to)
            return true;
        const int next = state.segment + 1;
        if (next == last)
        {
            state.segment = next;
            return false;
        }
        // The exact sum of the segment's increments: the chain's roundings do not pile up from segment to segment.
        const double travel = 0.5 * (segment.startFrequency + segment.endFrequency) * static_cast<double> (segment.end - segment.start);
        segment = segmentAt (entries, next);
        enterSegment (state, entries, next, segment, Loris::wrapPi (static_cast<double> (state.entryPhase) + travel));
    }
}

// Renders the part of the segment that lies in [from, to); a silent segment adds nothing, and the phase it
// would leave is replaced before it is used.
void RealtimeSynthesizer::renderStretch (SynthPartial::State& state, const Segment& segment, std::int64_t from, std::int64_t to,
                                         float* out) const noexcept
{
    const std::int64_t begin = std::max<std::int64_t> (from, segment.start);
    const std::int64_t end = std::min<std::int64_t> (to, segment.end);
    if (end <= begin || (segment.startAmplitude == 0.0 && segment.endAmplitude == 0.0))
        return;
    // The increments are the means of the instantaneous frequencies at neighbouring samples.
    const auto length = static_cast<double> (segment.end - segment.start);
    const double perSample = 1.0 / length;
    const double halfStep = (segment.endFrequency - segment.startFrequency) * 0.5 * perSample;
    const auto k = static_cast<double> (begin - segment.start);
    const double amplitudeStep = (segment.endAmplitude - segment.startAmplitude) * perSample;
    state.segmentPhase = (takesExactPhase (segment, state.entryPhase, length) ? kernels.addQuiet : kernels.add) (
        out + (begin - from), static_cast<int> (end - begin), state.segmentPhase, segment.startFrequency + (2.0 * k + 1.0) * halfStep,
        2.0 * halfStep, segment.startAmplitude + k * amplitudeStep, amplitudeStep);
}

// Each step of the chain rounds by at most half the spacing of single-precision values at the phase, so over
// a segment the chain drifts from the exact phase by at most length * reach * 2^-24 rad, reach being the
// largest phase the segment gets to. Where that drift, or the segment itself, is too quiet to matter, the
// exact phase stands in for the chain, which costs several times as much.
bool RealtimeSynthesizer::takesExactPhase (const Segment& segment, double entryPhase, double length) const noexcept
{
    const double loudest = std::max (segment.startAmplitude, segment.endAmplitude);
    const double reach = std::fabs (entryPhase) + std::max (segment.startFrequency, segment.endFrequency) * length;
    return loudest < quietAmplitude || loudest * length * reach * 0x1p-24 < driftAmplitude;
}

// A segment starts at the phase where the last one ended, wherever the blocks fall, so the note does not
// depend on how the host splits it; one that starts from silence takes the phase that arrives at the next
// entry's own.
void RealtimeSynthesizer::enterSegment (SynthPartial::State& state, const SynthPartial::Entry* entries, int index, const Segment& segment,
                                        double continuedPhase) const noexcept
{
    state.segment = index;
    double phase = continuedPhase;
    if (segment.startAmplitude == 0.0)
    {
        const double travel = 0.5 * (segment.startFrequency + segment.endFrequency) * static_cast<double> (segment.end - segment.start);
        phase = Loris::wrapPi (ratio * entries[index + 1].phase - travel);
    }
    state.entryPhase = static_cast<float> (phase);
    state.segmentPhase = state.entryPhase;
}

// Above half the sample rate a partial would alias, so it is silenced instead.
RealtimeSynthesizer::Segment RealtimeSynthesizer::segmentAt (const SynthPartial::Entry* entries, int index) const noexcept
{
    const auto& from = entries[index];
    const auto& to = entries[index + 1];
    Segment values;
    values.start = sampleIndex (from.time);
    values.end = sampleIndex (to.time);
    values.startFrequency = from.frequency * radiansPerHz;
    values.endFrequency = to.frequency * radiansPerHz;
    values.startAmplitude = values.startFrequency > Loris::pi ? 0.0 : static_cast<double> (from.amplitude);
    values.endAmplitude = values.endFrequency > Loris::pi ? 0.0 : static_cast<double> (to.amplitude);
    return values;
}

std::uint32_t RealtimeSynthesizer::sampleIndex (double time) const noexcept
{
    return static_cast<std::uint32_t> (time * sampleRate + 0.5);
}
