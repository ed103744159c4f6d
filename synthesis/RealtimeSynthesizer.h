#pragma once

#include "LaneGroup.h"
#include "PartialLane.h"
#include "RecordQueue.h"
#include "SynthPartial.h"
#include "SynthesisContent.h"

#include "loris/PartialList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** Renders the sum of a list of partials, transposed by a ratio, block by block into a note
    buffer that holds the whole note from its first sample. Breakpoint times never change,
    so a note lasts as long as the analysed sound at any pitch. Records are rendered in groups
    whose segments run side by side (LaneGroup), with the same result, sample for sample, as
    rendering them one after another. */
class RealtimeSynthesizer
{
public:
    /** Length (s) of the fade-in before each partial and the fade-out after it. */
    static constexpr double fadeTime = 0.001;

    /** Synthesis rate until setSampleRate is called. */
    static constexpr double defaultSampleRate = 44100.0;

    /** Binds the synthesizer to the voice's note buffer; nothing is installed yet. */
    explicit RealtimeSynthesizer (std::vector<double>& noteBuffer);

    /** Changes the synthesis rate, resizes the buffer for it and rewinds (allocates: not on the audio thread). */
    void setSampleRate (double newSampleRate);

    /** The synthesis rate in Hz. */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Builds the tables for a list and content on them at the current rate (allocates: off the audio thread). */
    SynthesisContent prepare (const Loris::PartialList& partials) const;

    /** Builds content at the current rate on tables that other synthesizers may share (allocates: off the audio thread). */
    SynthesisContent prepare (std::shared_ptr<const SynthesisTables> tables) const;

    /** Takes over prepared content in constant time and rewinds at ratio 1, adopting the content's rate;
        the previous tables, states and buffer are left in content, to be freed by its owner. */
    void install (SynthesisContent& content) noexcept;

    /** The installed tables; null before the first install. */
    const std::shared_ptr<const SynthesisTables>& getTables() const noexcept { return tables; }

    /** Prepares and installs a list in one go. */
    void setPartials (const Loris::PartialList& partials);

    /** Rewinds to the note start and multiplies the transposition ratio by factor, in constant time. */
    void reset (double factor) noexcept;

    /** Advances the note by count samples: afterwards every buffer sample before getTotalSamples() is complete. */
    void render (int count);

    /** Sum of the sample counts rendered since the last rewind. */
    std::int64_t getTotalSamples() const noexcept { return totalSamples; }

    /** Current transposition ratio: the product of the factors since the last install. */
    double getRatio() const noexcept { return ratio; }

    /** Number of records started since the last rewind. */
    int getStartedRecords() const noexcept { return nextRecord; }

    /** Number of records started and not yet finished. */
    std::size_t getActiveRecords() const noexcept { return active.size(); }

private:
    void rewind() noexcept;
    bool fillGroup (std::size_t& activeLeft, int count);
    bool startsBy (int index, std::int64_t sample) const noexcept;
    void start (int index) noexcept;
    void renderGroup();
    void requeueGroup();
    void clearUpTo (std::size_t end) noexcept;
    unsigned sampleIndex (double time) const noexcept;
    bool finished (int index) const noexcept;
    int numRecords() const noexcept { return static_cast<int> (states.size()); }

    std::vector<double>& buffer;
    double sampleRate = defaultSampleRate;
    double oneOverSampleRate = 1.0 / defaultSampleRate;
    PartialLane::Setting setting;
    LaneGroup group;
    int groupRecords[LaneGroup::maxLanes] = {};
    std::shared_ptr<const SynthesisTables> tables;
    std::vector<SynthPartial::State> states;
    RecordQueue active;
    double ratio = 1.0;
    int nextRecord = 0;
    std::int64_t totalSamples = 0;
    std::size_t clearedUpTo = 0;
};
