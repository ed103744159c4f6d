#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Estimates the fundamental frequency of a whole signal: band-limits it, finds a period in each
    fixed-length segment by autocorrelation, placed between whole lags, and combines the segment
    estimates robustly. */
class PitchDetector
{
public:
    /** A detector ready for 44100 Hz. */
    PitchDetector();

    /** Sets the rate of the signals to come (Hz) and reconfigures the filters and the segment length.
        A rate of at most twice the highest frequency of the band searched (or not finite) detects nothing. */
    void setSampleRate (double rate);

    /** The estimated fundamental in Hz, within the pitches a sample may have (the instrument's
        "Sample Pitch" range) and at most a quarter of the rate; 0 when no segment gave one or the
        fundamental lies outside that range. Segments without
        band-limited energy, with more than 60 dB less of it than the loudest segment, or that do not
        repeat after their period (noise) give none. Filters every whole segment of the buffer in
        place; a remainder shorter than a segment is left out and unchanged. */
    double detectPitch (float* samples, int numSamples);

    /** The period estimate of one segment in Hz, 0 when it has none and half the rate when its content
        lies too high to place a period. Filters the segment in place, from a cleared filter state. */
    double estimateSegment (float* samples, int count);

    /** Samples per segment: twice the longest period searched. */
    int getSegmentLength() const noexcept { return segmentLength; }

    /** The shortest lag searched for the best correlation, in samples; shorter periods are found from
        their multiples. */
    int getMinLag() const noexcept;

    /** One past the longest lag searched, in samples: the period of an octave below the lowest pitch. */
    int getMaxLag() const noexcept;

protected:
    /** The mean of the estimates within three median absolute deviations of their median; 0 for none. */
    static double combineEstimates (std::vector<double> estimates);

    /** Filters the segment in place and returns the whole lag with the highest autocorrelation in the
        searched range, 0 when there is none. */
    int correlationPeak (float* samples, int count);

    /** The normalised autocorrelation of the last segment, valid for lags 0 to getMaxLag(). */
    const std::vector<float>& getCorrelation() const noexcept { return correlation; }

private:
    struct Segment
    {
        double estimate;
        float energy; // mean square of the band-limited segment
        double clarity; // normalised correlation after the period found
    };

    /** What correlating one band-limited segment found; the search for its period reads it together
        with the correlation and the running sums of squares that correlating the segment left. */
    struct Correlated
    {
        int length = 0; // samples in the segment
        float energy = 0.0f; // mean square of the segment
        int crossing = -1; // the correlation's first fall through zero, -1 for none
        int bestLag = 0; // the whole lag that correlates best in the searched range, 0 for none
    };

    struct Peak
    {
        double lag;
        double height; // normalised correlation
    };

    void configure();
    void resetFilters();
    void bandLimit (float* samples, int count);
    Segment measureSegment (const float* x, int n);
    Correlated correlateSegment (const float* x, int n);
    double inRange (double frequency) const;
    static std::vector<double> audibleEstimates (const std::vector<Segment>& segments);
    static double median (std::vector<double> values);
    int correlate (const float* x, int n);
    void correlateBlock (const float* x, int n, int firstLag);
    float correlateLag (const float* x, int n, int lag) const;
    float normalise (int lags);
    int firstFallThroughZero (const float* x, int n, int lags, float largest);
    int bestLag (int start) const;
    Peak period (const Correlated& segment) const;
    Peak firstRepetition (const Correlated& segment, const Peak& best) const;
    int lowestPeakLag (const Correlated& segment) const;
    Peak peakNear (const Correlated& segment, int lag) const;
    double similarity (const Correlated& segment, int lag) const;
    void sumSquares (const float* x, int n);

    double sampleRate = 44100.0;
    juce::IIRFilter lowPassFilter;
    juce::IIRFilter highPassFilter;
    int segmentLength = 0;
    // Of the last segment correlated, read through its Correlated.
    std::vector<float> correlation;
    std::vector<double> squares; // running sums of the squared segment
};
