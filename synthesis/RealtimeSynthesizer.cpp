#include "RealtimeSynthesizer.h"

#include "WrapPhase.h"

#include "loris/Exception.h"

#include <algorithm>
#include <utility>

RealtimeSynthesizer::RealtimeSynthesizer (std::vector<double>& noteBuffer)
    : buffer (noteBuffer)
{
}

void RealtimeSynthesizer::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    oneOverSampleRate = 1.0 / newSampleRate;
    if (tables != nullptr)
        buffer.assign (tables->bufferLength (sampleRate), 0.0);
    rewind();
}

SynthesisContent RealtimeSynthesizer::prepare (const Loris::PartialList& partials) const
{
    return prepare (std::make_shared<const SynthesisTables> (partials, fadeTime));
}

SynthesisContent RealtimeSynthesizer::prepare (std::shared_ptr<const SynthesisTables> shared) const
{
    return SynthesisContent (std::move (shared), sampleRate);
}

void RealtimeSynthesizer::install (SynthesisContent& content) noexcept
{
    tables.swap (content.tables);
    states.swap (content.states);
    buffer.swap (content.buffer);
    active.swap (content.active);
    std::swap (sampleRate, content.sampleRate);
    oneOverSampleRate = 1.0 / sampleRate;
    ratio = 1.0;
    rewind();
}

void RealtimeSynthesizer::setPartials (const Loris::PartialList& partials)
{
    auto content = prepare (partials);
    install (content);
}

// Records pick up the ratio when they start and the buffer is cleared just ahead of the
// writes, so a note start costs the same whatever the length of the sound.
void RealtimeSynthesizer::reset (double factor) noexcept
{
    ratio *= factor;
    rewind();
}

void RealtimeSynthesizer::rewind() noexcept
{
    nextRecord = 0;
    totalSamples = 0;
    clearedUpTo = 0;
    active.clear();
}

void RealtimeSynthesizer::render (int count)
{
    totalSamples += count;
    advanceActive (count);
    startPending (count);
    clearUpTo (static_cast<std::size_t> (std::min<std::int64_t> (totalSamples, static_cast<std::int64_t> (buffer.size()))));
}

// Each record active at the start of the block advances once, in queue order.
void RealtimeSynthesizer::advanceActive (int count)
{
    for (auto remaining = active.size(); remaining > 0; --remaining)
    {
        const int index = active.front();
        active.pop();
        synthesizePartial (index, count);
        if (! finished (index))
            active.push (index);
    }
}

// Records are in ascending start order, so the first one starting beyond the block ends the search.
void RealtimeSynthesizer::startPending (int count)
{
    while (nextRecord < numRecords())
    {
        const auto& record = tables->record (static_cast<std::size_t> (nextRecord));
        if (static_cast<std::int64_t> (sampleIndex (tables->entriesOf (record)->time)) > totalSamples)
            return;

        start (nextRecord);
        synthesizePartial (nextRecord, count);
        if (! finished (nextRecord))
            active.push (nextRecord);
        ++nextRecord;
    }
}

// Every partial begins with phase 0 at its fade-in entry.
void RealtimeSynthesizer::start (int index) noexcept
{
    const auto* entries = tables->entriesOf (tables->record (static_cast<std::size_t> (index)));
    auto& state = states[static_cast<std::size_t> (index)];
    state.currentSamp = sampleIndex (entries[0].time);
    state.breakpointIndex = 0;
    state.prevFrequency = entries[1].frequency * ratio;
    state.phase = 0.0;
}

// Renders whole segments until at least count samples are done or the record is finished.
// Each entry's phase follows from the previous entry's, advanced at the previous entry's frequency.
void RealtimeSynthesizer::synthesizePartial (int index, int count)
{
    if (finished (index))
        return;

    const auto& record = tables->record (static_cast<std::size_t> (index));
    const auto* entries = tables->entriesOf (record);
    auto& state = states[static_cast<std::size_t> (index)];
    const auto& from = entries[state.breakpointIndex];
    oscillator.resetTo (Loris::Breakpoint (from.frequency * ratio, from.amplitude, from.bandwidth, state.phase), sampleRate);

    std::int64_t rendered = 0;
    double phase = state.phase;
    for (int i = state.breakpointIndex + 1; i < record.numBreakpoints; ++i)
    {
        const auto& previous = entries[i - 1];
        const auto& entry = entries[i];
        phase = wrapPhase (phase + Loris::twoPi * (previous.frequency * ratio) * (entry.time - previous.time));
        const Loris::Breakpoint target (entry.frequency * ratio, entry.amplitude, entry.bandwidth, phase);

        const unsigned tgtSamp = sampleIndex (entry.time);
        if (tgtSamp < state.currentSamp)
            LORIS_THROW (Loris::AssertionFailure, "tgtSamp >= p.state.currentSamp");

        const unsigned length = tgtSamp - state.currentSamp;
        if (oscillator.getAmplitude() == 0.0)
        {
            // Starting from silence: choose the phase that arrives at the target's phase.
            const double travel = (state.prevFrequency + target.frequency()) * Loris::pi
                                  * static_cast<double> (length) * oneOverSampleRate;
            oscillator.setPhase (wrapPhase (phase - travel));
        }

        clearUpTo (tgtSamp);
        oscillator.oscillate (buffer.data() + state.currentSamp, buffer.data() + tgtSamp, target, sampleRate);

        rendered += length;
        state.currentSamp = tgtSamp;
        state.prevFrequency = target.frequency();
        if (rendered >= count)
        {
            state.breakpointIndex = i;
            state.phase = phase;
            return;
        }
    }

    state.breakpointIndex = record.numBreakpoints;
}

void RealtimeSynthesizer::clearUpTo (std::size_t end) noexcept
{
    if (end <= clearedUpTo)
        return;
    std::fill (buffer.begin() + static_cast<std::ptrdiff_t> (clearedUpTo), buffer.begin() + static_cast<std::ptrdiff_t> (end), 0.0);
    clearedUpTo = end;
}

unsigned RealtimeSynthesizer::sampleIndex (double time) const noexcept
{
    return static_cast<unsigned> (time * sampleRate + 0.5);
}

bool RealtimeSynthesizer::finished (int index) const noexcept
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    return states[static_cast<std::size_t> (index)].breakpointIndex >= record.numBreakpoints - 1;
}
