#pragma once

namespace Loris
{

/** One sample of a partial's parameter envelope: frequency (Hz), linear amplitude,
    bandwidth (0..1, the noise fraction of the energy) and phase (radians, of a cosine). */
class Breakpoint
{
public:
    Breakpoint() = default;
    Breakpoint (double frequency, double amplitude, double bandwidth, double phase = 0.0)
        : freq (frequency),
          amp (amplitude),
          bw (bandwidth),
          ph (phase)
    {
    }

    double frequency() const { return freq; }
    double amplitude() const { return amp; }
    double bandwidth() const { return bw; }
    double phase() const { return ph; }

    void setFrequency (double x) { freq = x; }
    void setAmplitude (double x) { amp = x; }
    void setBandwidth (double x) { bw = x; }
    void setPhase (double x) { ph = x; }

    /** Adds noise energy; the amplitude keeps carrying the total energy. */
    void addNoiseEnergy (double energy);

private:
    double freq = 0.0;
    double amp = 0.0;
    double bw = 0.0;
    double ph = 0.0;
};

} // namespace Loris
