#pragma once

/** Where the samples of one oscillator segment stand: the single-precision phase and the amplitude of
    the next sample, the increment that leads from it to the one after, and the steps of both ramps. */
struct SegmentRamp
{
    float phase = 0.0f;
    double increment = 0.0;
    double halfStep = 0.0;
    double amplitude = 0.0;
    double amplitudeStep = 0.0;
};
