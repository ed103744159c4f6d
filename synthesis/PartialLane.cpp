#include "PartialLane.h"

#include "SegmentPasses.h"
#include "WrapPhase.h"

#include "loris/Exception.h"

// The oscillator restarts at the phase stored for the entry reached, not where the last call left it.
void PartialLane::begin (const SynthPartial::Entry* recordEntries, int recordBreakpoints, SynthPartial::State& recordState,
                         const Setting& callSetting, int callCount)
{
    entries = recordEntries;
    numBreakpoints = recordBreakpoints;
    state = &recordState;
    setting = &callSetting;
    count = callCount;
    rendered = 0;
    done = state->breakpointIndex >= numBreakpoints - 1;
    if (done)
        return;

    index = state->breakpointIndex;
    phase = state->phase;
    const auto& from = entries[index];
    oscillator.resetTo (Loris::Breakpoint (from.frequency * setting->ratio, from.amplitude, from.bandwidth, phase),
                        setting->sampleRate);
    startNextSegment();
}

void PartialLane::advance (unsigned samples)
{
    run += samples;
    if (segmentStart + run < segmentEnd)
        return;

    oscillator.finishSegment (ramp.phase);
    completeSegment (segmentEnd - segmentStart);
    if (! done)
        startNextSegment();
}

// Each entry's phase follows from the previous entry's, advanced at the previous entry's frequency.
// Segments without samples, and silent ones, are completed here at once: a silent segment ends at
// amplitude 0, so the phase it would leave is replaced before it is ever used.
void PartialLane::startNextSegment()
{
    while (! done)
    {
        const auto& previous = entries[index];
        const auto& entry = entries[index + 1];
        phase = wrapPhase (phase + Loris::twoPi * (previous.frequency * setting->ratio) * (entry.time - previous.time));
        const Loris::Breakpoint target (entry.frequency * setting->ratio, entry.amplitude, entry.bandwidth, phase);

        const auto tgtSamp = static_cast<unsigned> (entry.time * setting->sampleRate + 0.5);
        if (tgtSamp < state->currentSamp)
            LORIS_THROW (Loris::AssertionFailure, "tgtSamp >= p.state.currentSamp");

        const unsigned length = tgtSamp - state->currentSamp;
        if (oscillator.getAmplitude() == 0.0)
        {
            // Starting from silence: choose the phase that arrives at the target's phase.
            const double travel = (state->prevFrequency + target.frequency()) * Loris::pi
                                  * static_cast<double> (length) * setting->oneOverSampleRate;
            oscillator.setPhase (wrapPhase (phase - travel));
        }

        ++index;
        ramp = oscillator.startSegment (length, target, setting->sampleRate);
        if (length > 0 && (oscillator.getAmplitude() != 0.0 || oscillator.getTargetAmplitude() != 0.0))
        {
            segmentStart = state->currentSamp;
            segmentEnd = tgtSamp;
            polynomialEnd = segmentStart + static_cast<unsigned> (SegmentPasses::polynomialSamples (length));
            run = 0;
            return;
        }

        oscillator.finishSegment (ramp.phase);
        completeSegment (length);
    }
}

void PartialLane::completeSegment (unsigned length)
{
    rendered += length;
    state->currentSamp += length;
    state->prevFrequency = entries[index].frequency * setting->ratio;
    if (rendered >= count)
    {
        state->breakpointIndex = index;
        state->phase = phase;
        done = true;
    }
    else if (index == numBreakpoints - 1)
    {
        state->breakpointIndex = numBreakpoints;
        done = true;
    }
}
