#pragma once

#include "instrument/AnalysisSettings.h"
#include "CallsInProgress.h"
#include "VeldrinPluginBase.h"
#include "instrument/AnalysedInstrument.h"
#include "instrument/MessageThreadDelivery.h"
#include "analysis/SampleAnalyzer.h"
#include "loris/PartialList.h"
#include "synthesis/GlossolariaSynthesiser.h"

#include <memory>
#include <mutex>
#include <optional>

class LorisVoice;

/** The instrument: four parameters, state, and (once analysed) the resynthesised sample played from MIDI.
    It publishes its analysed state to whoever listens, its editor among them.

    Threads. A host may make any two calls at once, from any threads: every call returns, and what
    they share has one rule each.
    - soundMutex: the sound, that is the master partial list, the rate it is quantised for, the
      voices' content and the record of the settings it was analysed with. Installs, prepareToPlay
      and the readers below take it; it is held across the callback lock only for a voice's
      constant-time commit, never the other way round.
    - analysedLock: the analysed-settings record alone, written under both locks, so that the
      editor's questions never wait for an install.
    - startMutex: the values a restore sets and the start of the run that analyses them, so that the
      last run started analyses the last values set.
    - The base's state lock orders a save against the values a restore writes.
    - The audio thread (processBlock, under JUCE's callback lock) takes none of these: it waits
      only while a voice commits new content.
    - Destruction waits for the restores and analyses in progress on other threads, stopping their
      run first; a call that a modal loop on the destroying thread left returns without touching
      the instance. */
class GlossolariaAudioProcessor : public VeldrinPluginBase,
                                  public AnalysedInstrument
{
public:
    /** Number of voices of the synthesiser. */
    static constexpr int numVoices = 16;

    GlossolariaAudioProcessor();
    ~GlossolariaAudioProcessor() override;

    const juce::String getName() const override;

    /** Stops all notes on a new rate and requantises the sound for it. Any thread but the audio thread. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    using VeldrinPluginBase::processBlock;
    /** The audio thread, under JUCE's callback lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The message thread. */
    juce::AudioProcessorEditor* createEditor() override;

    /** Sets the saved values, then analyses the sample they name as analyzeSample() does; where the
        message loop can run inside a call on the message thread (Windows, where hosts restore there
        and play at once), it waits there too and returns with the restored sound. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessor& getProcessor() noexcept override { return *this; }
    veldrin::ConcurrentParameterSet& getParameterSet() noexcept override { return parameterSet; }
    void addAnalysisListener (Listener* listener) override;
    void removeAnalysisListener (Listener* listener) override;

    /** Analyses the sample named by "Last Sample Path" with the current values and installs the result.
        Off the message thread, or without a display, it returns once that is done. On the message
        thread with a display it returns at once and installs there when the job ends: the job's
        progress window and question need that thread free. The last analysis started describes the
        instrument; a caller that waits returns once that one is installed. Any thread. */
    void analyzeSample() override;

    /** Replaces how the analysis talks to the user; nullptr restores the default of this host.
        Not while an analysis runs. */
    void setAnalysisPrompt (std::unique_ptr<AnalysisPrompt> prompt);

    /** How the last analysis that no newer one replaced ended. */
    SampleAnalyzer::Outcome lastAnalysisOutcome() const { return analyzer.lastOutcome(); }

    /** Why that analysis made no sound, when it told the user so. */
    std::optional<AnalysisFailure> lastAnalysisFailure() const { return analyzer.lastFailure(); }

    /** The audio formats the instrument reads. */
    juce::AudioFormatManager& getFormatManager() noexcept override { return formatManager; }

    /** Makes result the master list, quantised to the host's rate, and hands every voice one shared,
        read-only copy with the current "Sample Pitch". Not on the audio thread; audio waits only
        while a voice takes its prepared content over. The result counts as made with the current
        settings. */
    void installPartials (Loris::PartialList result);

    /** Moves every breakpoint time of the master list onto a whole multiple of 1 / rate (rate > 0). */
    void quantizePartials (double rate);

    /** True when the master list holds at least one partial. */
    bool hasPartials() const;

    /** True while the instrument holds partials analysed with the current sample file, resolution
        and Reverse setting, so that what plays is what the settings describe. Not on the audio thread. */
    bool soundMatchesSettings() const override;

    /** A copy of the master list of analysed partials. */
    Loris::PartialList copyPartials() const;

    /** The rate the sound is quantised and synthesised for; 44100 until the host prepares playback. */
    double getPlaybackRate() const;

private:
    void analyze (bool fromSavedState, const CallsInProgress::Call& call, std::unique_lock<std::mutex> starting);
    void waitInModalLoop (SampleAnalyzer::Ticket ticket, const CallsInProgress::Call& call);
    SampleAnalyzer::Settings currentSettings (bool fromSavedState) const;
    void finishAnalysis();
    void install (Loris::PartialList result, const AnalysisSettings& settings);
    void quantizeHeld (double rate);
    void publishAnalysisState();
    void reinstallPartials();
    void installInto (LorisVoice& voice, double samplePitch);
    LorisVoice* lorisVoice (int index) const;
    double currentSamplePitch() const;

    mutable std::mutex soundMutex;
    Loris::PartialList partials; // guarded by soundMutex
    GlossolariaSynthesiser synth;
    double playbackRate = 44100.0; // guarded by soundMutex
    SampleAnalyzer analyzer;
    juce::AudioFormatManager formatManager;
    std::mutex startMutex;
    mutable std::mutex analysedLock;
    std::optional<AnalysisSettings> analysedWith; // of the master list when it is not empty
    juce::ListenerList<Listener> analysisListeners; // message thread only
    MessageThreadDelivery publishing;
    CallsInProgress calls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessor)
};
