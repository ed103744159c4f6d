#pragma once

#include "AnalysisPrompt.h"
#include "instrument/AnalysisSettings.h"
#include "instrument/MessageThreadDelivery.h"
#include "loris/PartialList.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** The background job that reads a sample file, reduces it to one channel and analyses it into
    partials labelled by harmonic number and sorted by start time.

    Each run takes its settings as one value, in one of two ways:
    - startAnalysis() and waitFor() its ticket, or runAndWait() which does both. Use it off the message
      thread (or with a prompt that never needs the message thread): the caller blocks.
    - runAsync() on the message thread. It returns at once and calls back on the message thread once the
      run has ended. JUCE 7 has no modal loops, so a caller on the message thread could not keep the
      message loop running while it waits, and the long-sample question needs that loop to be answered.

    Any thread may start runs, several at once. One run is active at a time: a new one stops the active
    one and waits for it. The last run started counts: a run replaced by a newer one leaves
    neither partials nor outcome, and a waiter returns once the run of its ticket or a newer one has
    ended unreplaced, with that run's outcome, however many threads wait. A run that fails leaves the partials of the last
    successful run untouched. Destroy the job (or call stopAnalysis()) before the format manager it was
    given. */
class SampleAnalyzer : private juce::Thread
{
public:
    /** How a run ended. */
    enum class Outcome
    {
        none, /**< no run has ended yet */
        noFile, /**< the file path was empty: nothing was loaded or shown */
        loadFailed, /**< the file could not be read as audio */
        declined, /**< the user did not want to load a long sample */
        stopped, /**< the run was asked to stop before its analysis ended */
        failed, /**< reading or analysing raised an error */
        analysed /**< the partials were replaced by the new analysis */
    };

    /** What one run analyses: the settings the sound depends on (an empty path loads nothing; the
        window width is twice the resolution, and positive resolutions below the finest the
        instrument offers are analysed at that one), and how the partials are labelled. */
    struct Settings
    {
        AnalysisSettings sound;
        double samplePitch = 440.0; /**< Reference frequency in Hz of the harmonic labels. */
        bool fromSavedState = false; /**< A restored state names the file: a prompt that cannot ask
                                          loads it however long it is. */
    };

    /** Identifies a run started by startAnalysis(); later runs have larger tickets. */
    using Ticket = std::uint64_t;

    /** The job reads through formatManager; title heads its progress window. */
    SampleAnalyzer (juce::AudioFormatManager& formatManager, const juce::String& title);
    ~SampleAnalyzer() override;

    /** Replaces how the job talks to the user; nullptr restores a HeadlessPrompt. Not while a run is active. */
    void setPrompt (std::unique_ptr<AnalysisPrompt> newPrompt);

    /** True when a run started on this thread must not be waited for here: the prompt shows its
        windows on the message thread, and this is it. Then use runAsync(). */
    bool mustNotWaitHere();

    /** Starts a run of these settings on the job's thread. A run still active is asked to stop and
        waited for first. */
    Ticket startAnalysis (const Settings& settings);

    /** Waits until the run of this ticket, or a newer one, has ended without being replaced, or was
        stopped; returns how it ended. */
    Outcome waitFor (Ticket ticket);

    /** True once waitFor() would return at once for this ticket. */
    bool hasEnded (Ticket ticket) const;

    /** Starts a run of these settings and waits for it as waitFor() does. */
    Outcome runAndWait (const Settings& settings);

    /** Starts a run of these settings and returns at once; onFinished follows on the message thread
        after the run, or on the job's thread when no message manager exists (then it must not start
        another run). A newer run or stopAnalysis() cancels it. */
    void runAsync (const Settings& settings, std::function<void()> onFinished);

    /** Asks an active run to stop (a reading or analysis in progress ends at its next block or
        frame), waits for it and for a callback of an earlier run that is already running, and
        cancels any callback still pending. */
    void stopAnalysis();

    /** True while a run is active. */
    bool isRunning() const { return isThreadRunning(); }

    /** How the last run that was not replaced ended. */
    Outcome lastOutcome() const;

    /** Why the last run that was not replaced made no sound, when it told the user so: a load that
        failed, a declined sample, or an error. Nothing after a success, an empty path or a stop. */
    std::optional<AnalysisFailure> lastFailure() const;

    /** True when the last run that was not replaced made new partials. */
    bool lastRunSucceeded() const { return lastOutcome() == Outcome::analysed; }

    /** A copy of the partials of the last successful run; empty once taken. */
    Loris::PartialList copyPartials() const;

    /** The partials of the last successful run, moved out so that the job holds no second copy of a long
        sound; nothing when they were taken already (or no run succeeded). With partials, analysedWith
        (if given) receives the settings they were made with. */
    std::optional<Loris::PartialList> takePartials (Settings* analysedWith = nullptr);

    /** The mono signal the last run loaded; empty if it loaded nothing. */
    const std::vector<double>& getSamples() const noexcept { return samples; }

    /** The sample rate of the signal the last run loaded; 0 if it loaded nothing. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void run() override;
    Ticket launch (const Settings& settings, std::function<void()> onFinished);
    void endActiveRun();
    void settle (Ticket ticket, Outcome ended);
    Outcome loadAndAnalyze();
    std::optional<Outcome> loadSample (juce::String& problem);
    bool agreesToLoadLongSample (double seconds);
    juce::String readMono (juce::AudioFormatReader& reader);
    bool analyzeLoadedSample();
    void deliver (std::function<void()> onFinished, unsigned int launched);
    void fail (AnalysisFailure::What what, const juce::String& detail);

    juce::AudioFormatManager& formatManager;
    const juce::String title;
    std::unique_ptr<AnalysisPrompt> prompt;

    // One start or stop at a time. The run's inputs are written under it while no run is active.
    std::mutex launchMutex;
    Settings runInputs;
    Ticket runTicket = 0;
    std::function<void()> finishedCallback;
    unsigned int runNumber = 0;

    // Written by the job's thread, read when no run is active.
    Loris::PartialList runPartials;
    std::optional<AnalysisFailure> runFailure;
    std::vector<double> samples;
    double sampleRate = 0.0;

    // What a run that was not replaced leaves behind, and the tickets that tell.
    mutable std::mutex resultMutex;
    std::condition_variable settled;
    Ticket newestTicket = 0;
    Ticket settledTicket = 0;
    Outcome outcome = Outcome::none;
    std::optional<AnalysisFailure> failure;
    std::optional<Loris::PartialList> partials;
    Settings partialsSettings;

    // Moves on at every start and stop: a callback of an older run is then dropped.
    std::atomic<unsigned int> runCounter { 0 };

    MessageThreadDelivery callbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleAnalyzer)
};
