#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Estimates the fundamental frequency of a whole signal: band-limits it, finds a period in each
    fixed-length segment by autocorrelation and combines the segment estimates robustly. */
class PitchDetector
{
public:
    /** A detector ready for 44100 Hz. */
    PitchDetector();

    /** Sets the rate of the signals to come (Hz) and reconfigures the filters and the segment length.
        A rate of at most twice the highest detectable frequency (or not finite) detects nothing. */
    void setSampleRate (double rate);

    /** The estimated fundamental in Hz, 0 when no segment gave one. Segments without band-limited
        energy, or with more than 60 dB less of it than the loudest segment, give none. Filters every
        whole segment of the buffer in place; a remainder shorter than a segment is left out and unchanged. */
    double detectPitch (float* samples, int numSamples);

    /** The period estimate of one segment in Hz, 0 when it has none. Filters the segment in place. */
    double estimateSegment (float* samples, int count);

    /** Samples per segment: twice the longest detectable period. */
    int getSegmentLength() const noexcept { return segmentLength; }

    /** The shortest lag searched, in samples. */
    int getMinLag() const noexcept;

    /** One past the longest lag searched, in samples. */
    int getMaxLag() const noexcept;

protected:
    /** The mean of the estimates within one standard deviation of their median; 0 for none. */
    static double combineEstimates (std::vector<double> estimates);

    /** The normalised autocorrelation of the last segment, valid for lags 0 to getMaxLag(). */
    const std::vector<float>& getCorrelation() const noexcept { return correlation; }

private:
    struct Segment
    {
        double estimate;
        float energy; // mean square of the band-limited segment
    };

    void configure();
    Segment measureSegment (float* samples, int count);
    static std::vector<double> audibleEstimates (const std::vector<Segment>& segments);
    int correlate (const float* x, int n);
    void correlateBlock (const float* x, int n, int firstLag);
    float correlateLag (const float* x, int n, int lag) const;
    float normalise (int lags);
    int firstFallThroughZero (const float* x, int n, int lags, float largest);
    int bestLag (int start) const;

    double sampleRate = 44100.0;
    float minFrequency = 50.0f;
    float maxFrequency = 1600.0f;
    juce::IIRFilter lowPassFilter;
    juce::IIRFilter highPassFilter;
    int segmentLength = 0;
    std::vector<float> correlation;
};
