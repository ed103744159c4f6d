#include "RealtimeSynthesizer.h"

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

// Records are taken in queue order, those active at the start of the block first, then those that
// start in it, a group at a time; a group renders each of its records as if alone, at least count
// samples in whole segments, and the unfinished ones go back to the queue in the same order.
void RealtimeSynthesizer::render (int count)
{
    totalSamples += count;
    setting = { ratio, sampleRate, oneOverSampleRate };
    auto activeLeft = active.size();
    while (fillGroup (activeLeft, count))
    {
        renderGroup();
        requeueGroup();
    }
    clearUpTo (static_cast<std::size_t> (std::min<std::int64_t> (totalSamples, static_cast<std::int64_t> (buffer.size()))));
}

// Records are in ascending start order, so the first one starting beyond the block ends the search.
bool RealtimeSynthesizer::fillGroup (std::size_t& activeLeft, int count)
{
    group.clear();
    while (group.size() < LaneGroup::maxLanes)
    {
        int index = 0;
        if (activeLeft > 0)
        {
            index = active.front();
            active.pop();
            --activeLeft;
        }
        else if (nextRecord < numRecords() && startsBy (nextRecord, totalSamples))
        {
            index = nextRecord++;
            start (index);
        }
        else
        {
            break;
        }

        const auto& record = tables->record (static_cast<std::size_t> (index));
        groupRecords[group.size()] = index;
        group.add().begin (tables->entriesOf (record), record.numBreakpoints, states[static_cast<std::size_t> (index)], setting, count);
    }
    return group.size() > 0;
}

bool RealtimeSynthesizer::startsBy (int index, std::int64_t sample) const noexcept
{
    const auto& record = tables->record (static_cast<std::size_t> (index));
    return static_cast<std::int64_t> (sampleIndex (tables->entriesOf (record)->time)) <= sample;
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

// The buffer is cleared just ahead of the samples each window writes.
void RealtimeSynthesizer::renderGroup()
{
    while (group.runWindow())
    {
        clearUpTo (group.getReach());
        group.addWindow (buffer.data());
    }
}

void RealtimeSynthesizer::requeueGroup()
{
    for (int lane = 0; lane < group.size(); ++lane)
        if (! finished (groupRecords[lane]))
            active.push (groupRecords[lane]);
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
