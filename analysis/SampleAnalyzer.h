#pragma once

#include "AnalysisPrompt.h"
#include "CompletionEvent.h"
#include "loris/PartialList.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/** The background job that reads a sample file, reduces it to one channel and analyses it into
    partials labelled by harmonic number and sorted by start time.

    Write the inputs, then start a run in one of two ways:
    - startAnalysis() and a wait on the completion event, or runAndWait() which does both. Use it off the
      message thread (or with a prompt that never needs the message thread): the caller blocks.
    - runAsync() on the message thread. It returns at once and calls back on the message thread once the
      run has ended. JUCE 7 has no modal loops, so a caller on the message thread could not keep the
      message loop running while it waits, and the long-sample question needs that loop to be answered.

    Runs are started from one thread at a time; the inputs are copied when a run starts. The job signals
    the completion event at the end of every run, whatever happened. A run that fails leaves the partials
    of the last successful run untouched. Destroy the job (or call stopAnalysis()) before the format
    manager and the completion event it was given. */
class SampleAnalyzer : private juce::Thread
{
public:
    /** How a run ended. */
    enum class Outcome
    {
        none,        /**< no run has ended yet */
        noFile,      /**< the file path was empty: nothing was loaded or shown */
        loadFailed,  /**< the file could not be read as audio */
        declined,    /**< the user did not want to load a long sample */
        stopped,     /**< the run was asked to stop before its analysis */
        failed,      /**< reading or analysing raised an error */
        analysed     /**< the partials were replaced by the new analysis */
    };

    /** The job reads through formatManager and signals completionEvent; title heads its progress window. */
    SampleAnalyzer (juce::AudioFormatManager& formatManager, CompletionEvent& completionEvent, const juce::String& title);
    ~SampleAnalyzer() override;

    juce::String filePath;             /**< Full path of the sample file; empty loads nothing. */
    double frequencyResolution = 40.0; /**< Analysis frequency resolution in Hz; the window width is twice it.
                                            Positive values below 30 Hz are analysed at 30 Hz. */
    double samplePitch = 440.0;        /**< Reference frequency in Hz of the harmonic labels. */
    bool reverse = false;              /**< Analyses the sample played backwards. */

    /** Replaces how the job talks to the user; nullptr restores a HeadlessPrompt. Not while a run is active. */
    void setPrompt (std::unique_ptr<AnalysisPrompt> newPrompt);

    /** Starts a run on the job's thread. A run still active is asked to stop and waited for first. */
    void startAnalysis();

    /** Runs the job and waits for its completion event; true when new partials were made. */
    bool runAndWait();

    /** Starts a run and returns at once; onFinished follows on the message thread after the run,
        or on the job's thread when no message manager exists (then it must not start another run).
        A newer run or stopAnalysis() cancels it. */
    void runAsync (std::function<void()> onFinished);

    /** Asks an active run to stop (it still finishes an analysis in progress), waits for it and
        for a callback of an earlier run that is already running, and cancels any callback still
        pending. */
    void stopAnalysis();

    /** True while a run is active. */
    bool isRunning() const { return isThreadRunning(); }

    /** How the last finished run ended. */
    Outcome lastOutcome() const noexcept { return outcome.load(); }

    /** True when the last finished run replaced the partials. */
    bool lastRunSucceeded() const noexcept { return lastOutcome() == Outcome::analysed; }

    /** A copy of the partials of the last successful run; call it when no run is active. */
    Loris::PartialList copyPartials() const { return partials; }

    /** The partials of the last successful run, moved out so that the job holds no second copy of a long
        sound; the job then holds none. Call it when no run is active. */
    Loris::PartialList takePartials() noexcept;

    /** The mono signal the last run loaded; empty if it loaded nothing. */
    const std::vector<double>& getSamples() const noexcept { return samples; }

    /** The sample rate of the signal the last run loaded; 0 if it loaded nothing. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void run() override;
    void launch (std::function<void()> onFinished);
    Outcome loadAndAnalyze();
    std::optional<Outcome> loadSample (juce::String& problem);
    juce::String readMono (juce::AudioFormatReader& reader);
    void analyzeLoadedSample();
    void deliver (std::function<void()> onFinished, unsigned int launched);

    juce::AudioFormatManager& formatManager;
    CompletionEvent& completionEvent;
    const juce::String title;
    std::unique_ptr<AnalysisPrompt> prompt;

    juce::String runPath;
    double runResolution = 40.0;
    double runPitch = 440.0;
    bool runReverse = false;
    std::function<void()> finishedCallback;
    unsigned int runNumber = 0;

    Loris::PartialList partials;
    std::vector<double> samples;
    double sampleRate = 0.0;
    std::atomic<Outcome> outcome { Outcome::none };
    std::atomic<unsigned int> runCounter { 0 };

    // Shared with pending callbacks, which may outlive the job; held while one runs.
    struct Delivery
    {
        std::recursive_mutex mutex;
        bool alive = true;
    };
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleAnalyzer)
};
