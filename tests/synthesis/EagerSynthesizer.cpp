/*
 * Renders a list of partials into a shared sample buffer in blocks, finishing whole segments at a
 * time. setPartials copies each partial into a record with a silent breakpoint added at both ends,
 * then reset rewinds and computes phases. Each render call first continues the records queued in
 * active, then starts those whose first sample falls within the new total. The queue points into
 * records, so setPartials replaces both together.
 */
#include "EagerSynthesizer.h"

#include "loris/PhaseMath.h"

#include "loris/PartialUtils.h"

#include <algorithm>
#include <stdexcept>

EagerSynthesizer::EagerSynthesizer (std::vector<double>& b, double rate) : buffer (b), sampleRate (rate)
{
}

void EagerSynthesizer::setPartials (const Loris::PartialList& partials)
{
    const double latestEnd = Loris::PartialUtils::timeSpan (partials.begin(), partials.end()).second;
    const auto n = static_cast<unsigned> ((latestEnd + fadeTime) * sampleRate);
    // The index n is truncated but sampleIndex rounds, so a segment end can be n + 1. The extra
    // element keeps that end pointer within the buffer.
    if (buffer.size() < n + 1)
        buffer.resize (n + 1, 0.0);
    oneOverSampleRate = 1.0 / sampleRate;

    records.clear();
    for (const auto& partial : partials)
    {
        Record r;
        // A partial starting at 0.0004 s would fade in from a negative time, so its fade starts at
        // 0 and is shorter.
        r.startTime = partial.startTime() > fadeTime ? partial.startTime() - fadeTime : 0.0;
        r.breakpoints.emplace_back (r.startTime, Loris::Breakpoint (partial.first().frequency(), 0.0, 0.0));
        for (const auto& entry : partial)
            r.breakpoints.push_back (entry);
        r.breakpoints.emplace_back (partial.endTime() + fadeTime, Loris::Breakpoint (partial.last().frequency(), 0.0, 0.0));
        r.numBreakpoints = static_cast<int> (r.breakpoints.size());
        records.push_back (std::move (r));
    }
    reset (1.0);
}

void EagerSynthesizer::reset (double factor)
{
    nextRecord = 0;
    std::fill (buffer.begin(), buffer.end(), 0.0);
    totalSamples = 0;
    active.clear();

    for (auto& r : records)
    {
        r.currentSamp = sampleIndex (r.startTime);
        r.breakpointIndex = 0;
        double phase = 0.0;
        for (std::size_t j = 0; j < r.breakpoints.size(); ++j)
        {
            auto& [time, bp] = r.breakpoints[j];
            // Factors compound, since the stored value is overwritten: reset (2.0) twice gives
            // four times the frequency.
            bp.setFrequency (bp.frequency() * factor);
            bp.setPhase (phase);
            if (j + 1 < r.breakpoints.size())
                phase = Loris::wrapPi (phase + 2.0 * Loris::pi * bp.frequency() * (r.breakpoints[j + 1].first - time));
        }
        r.prevFrequency = r.breakpoints[1].second.frequency();
    }
}

void EagerSynthesizer::render (int count)
{
    totalSamples += count;
    // The count is taken before the loop, so a record pushed back is not rendered twice in one
    // call.
    for (auto k = active.size(); k > 0; --k)
    {
        Record* r = active.front();
        synthesizePartial (*r, count);
        if (! finished (*r))
            active.push_back (r);
        active.pop_front();
    }
    while (nextRecord < static_cast<int> (records.size()))
    {
        Record& r = records[std::size_t (nextRecord)];
        // The search ends at the first record that starts later, so records must be in order of
        // start time.
        if (static_cast<int> (r.currentSamp) > totalSamples)
            break;
        synthesizePartial (r, count);
        if (! finished (r))
            active.push_back (&r);
        ++nextRecord;
    }
}

void EagerSynthesizer::synthesizePartial (Record& p, int count)
{
    if (finished (p))
        return;
    // A resumed partial goes on at the phase where it stopped, however the blocks fall.
    oscillator.resetTo (p.breakpoints[std::size_t (p.breakpointIndex)].second, sampleRate);
    if (p.breakpointIndex > 0)
        oscillator.setPhase (p.phase);
    int rendered = 0;
    for (int i = p.breakpointIndex + 1; i < p.numBreakpoints; ++i)
    {
        const auto& [time, bp] = p.breakpoints[std::size_t (i)];
        const unsigned tgtSamp = sampleIndex (time);
        // The indices are unsigned, so a backward step would wrap to a huge length in the
        // subtractions below.
        if (tgtSamp < p.currentSamp)
            throw std::logic_error ("target before current sample");
        if (oscillator.getAmplitude() == 0.0)
        {
            // From silence the phase is set back so that it arrives at the breakpoint's phase. At
            // a steady 100 Hz over 0.001 s, travel is about 0.628 radians.
            const double travel
                = (p.prevFrequency + bp.frequency()) * Loris::pi * static_cast<double> (tgtSamp - p.currentSamp) * oneOverSampleRate;
            oscillator.setPhase (Loris::wrapPi (bp.phase() - travel));
        }
        // The next segment starts where the exact sum of this one's increments leads.
        const double start = static_cast<float> (oscillator.getPhase());
        const double startFrequency = oscillator.getFrequency();
        oscillator.oscillate (buffer.data() + p.currentSamp, buffer.data() + tgtSamp, bp, sampleRate);
        const double travel = 0.5 * (startFrequency + oscillator.getFrequency()) * static_cast<double> (tgtSamp - p.currentSamp);
        oscillator.setPhase (Loris::wrapPi (start + travel));
        rendered += static_cast<int> (tgtSamp - p.currentSamp);
        p.currentSamp = tgtSamp;
        p.prevFrequency = bp.frequency();
        // Segments are never split: with count 64, a 100-sample segment is written whole and the
        // next call resumes at its end.
        if (rendered >= count)
        {
            p.breakpointIndex = i;
            p.phase = oscillator.getPhase();
            return;
        }
    }
    p.breakpointIndex = p.numBreakpoints;
}

unsigned EagerSynthesizer::sampleIndex (double time) const
{
    return static_cast<unsigned> (time * sampleRate + 0.5);
}

bool EagerSynthesizer::finished (const Record& p)
{
    // With three breakpoints, index 2 is the last one and no segment follows it.
    return p.breakpointIndex >= p.numBreakpoints - 1;
}
