#pragma once

#include "SegmentKernel.h"
#include "SynthPartial.h"
#include "SynthesisContent.h"
#include "SynthesisTables.h"

#include "loris/PartialList.h"
#include "loris/PhaseMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** Renders the sum of a list of partials, transposed by a ratio, block by block. Breakpoint times never
    change, so a note lasts as long as the analysed sound at any pitch. The phase runs on from segment to
    segment, so the note is the same however it is split into blocks; each block starts the partials it
    reaches, then renders exactly its samples, so nothing is held beyond the block. */
class RealtimeSynthesizer
{
public:
    /** Length (s) of the fade-in before each partial and the fade-out after it. */
    static constexpr double fadeTime = 0.001;

    /** Segments below this fraction of the sound's loudest amplitude take exact phase increments instead
        of the single-precision chain: what its roundings change there stays far below the sound. */
    static constexpr double quietFraction = 1.0e-3;

    /** Segments where the chain could drift from the exact phase by less than this fraction of the sound's
        loudest amplitude take the exact phase too. */
    static constexpr double driftFraction = 3.0e-5;

    /** Synthesis rate until setSampleRate is called. */
    static constexpr double defaultSampleRate = 44100.0;

    /** A synthesizer with nothing installed: notes are silent. Its segments go through kernels, by default
        the fastest this processor runs. */
    explicit RealtimeSynthesizer (SegmentKernel::Kernels segmentKernels = SegmentKernel::best()) noexcept : kernels (segmentKernels) { }

    /** Changes the synthesis rate and rewinds. */
    void setSampleRate (double newSampleRate) noexcept;

    /** The synthesis rate in Hz. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Builds the tables for a list and content on them (allocates: off the audio thread). */
    SynthesisContent prepare (const Loris::PartialList& partials) const;

    /** Builds content on tables that other synthesizers may share (allocates: off the audio thread). */
    SynthesisContent prepare (std::shared_ptr<const SynthesisTables> tables) const;

    /** Takes over prepared content in constant time and rewinds at ratio 1; the previous tables and
        states are left in content, to be freed by its owner. */
    void install (SynthesisContent& content) noexcept;

    /** The installed tables; null before the first install. */
    const std::shared_ptr<const SynthesisTables>& getTables() const noexcept { return tables; }

    /** Prepares and installs a list in one go. */
    void setPartials (const Loris::PartialList& partials);

    /** Rewinds to the note start and multiplies the transposition ratio by factor, in constant time. */
    void reset (double factor) noexcept;

    /** Advances the note by count samples and adds them to out. */
    void render (float* out, int count) noexcept;

    /** Advances the note by a block of count samples; generate then renders them, in one or more pieces. */
    void advance (int count) noexcept;

    /** Adds the next count samples of the advanced block to out; count is at most getPendingSamples(). */
    void generate (float* out, int count) noexcept;

    /** Samples advanced but not yet generated. */
    std::int64_t getPendingSamples() const noexcept { return totalSamples - generated; }

    /** Sum of the sample counts advanced since the last rewind. */
    std::int64_t getTotalSamples() const noexcept { return totalSamples; }

    /** Current transposition ratio: the product of the factors since the last install. */
    double getRatio() const noexcept { return ratio; }

    /** Number of records started since the last rewind. */
    int getStartedRecords() const noexcept { return nextRecord; }

    /** Number of records started and not yet rendered to their end. */
    std::size_t getActiveRecords() const noexcept { return numActive; }

    /** True once every record has been rendered to its end: the rest of the note is silence. */
    bool isFinished() const noexcept { return numActive == 0 && nextRecord == numRecords(); }

private:
    /** The values of the segment a record is in, at the current ratio and rate. */
    struct Segment
    {
        std::uint32_t start, end; // samples
        double startFrequency; // radians per sample
        double endFrequency;
        double startAmplitude;
        double endAmplitude;
    };

    void rewind() noexcept;
    void start (int index) noexcept;
    bool renderRecord (int index, std::int64_t from, std::int64_t to, float* out) noexcept;
    void renderStretch (SynthPartial::State& state, const Segment& segment, std::int64_t from, std::int64_t to, float* out) const noexcept;
    bool takesExactPhase (const Segment& segment, double entryPhase, double length) const noexcept;
    void enterSegment (SynthPartial::State& state, const SynthPartial::Entry* entries, int index, const Segment& segment,
                       double continuedPhase) const noexcept;
    Segment segmentAt (const SynthPartial::Entry* entries, int index) const noexcept;
    std::uint32_t sampleIndex (double time) const noexcept;
    int numRecords() const noexcept { return static_cast<int> (states.size()); }

    double sampleRate = defaultSampleRate;
    double quietAmplitude = 0.0;
    double driftAmplitude = 0.0;
    std::shared_ptr<const SynthesisTables> tables;
    std::vector<SynthPartial::State> states;
    std::vector<int> active;
    std::size_t numActive = 0;
    double ratio = 1.0;
    SegmentKernel::Kernels kernels;
    double radiansPerHz = Loris::twoPi / defaultSampleRate;
    int nextRecord = 0;
    std::int64_t totalSamples = 0;
    std::int64_t generated = 0;
};
