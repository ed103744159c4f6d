#pragma once

#include "AnalysisSettings.h"
#include "LivenessGuard.h"
#include "VeldrinPluginBase.h"
#include "analysis/AnalysedInstrument.h"
#include "analysis/SampleAnalyzer.h"
#include "loris/PartialList.h"
#include "synthesis/GlossolariaSynthesiser.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class LorisVoice;

/** The instrument: four parameters, state, and (once analysed) the resynthesised sample played from MIDI.
    It publishes its analysed state to whoever listens, its editor among them. */
class GlossolariaAudioProcessor : public VeldrinPluginBase,
                                  public AnalysedInstrument
{
public:
    /** Number of voices of the synthesiser. */
    static constexpr int numVoices = 16;

    GlossolariaAudioProcessor();
    ~GlossolariaAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    using VeldrinPluginBase::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessor& getProcessor() noexcept override { return *this; }
    veldrin::ConcurrentParameterSet& getParameterSet() noexcept override { return parameterSet; }
    void addAnalysisListener (Listener* listener) override;
    void removeAnalysisListener (Listener* listener) override;

    /** Analyses the sample named by "Last Sample Path" with the current parameter values, installs
        the result in the voices and updates the editor's indicator (on the message thread). Whether
        the job may show windows is decided per run: with a display its progress window and message
        boxes appear on the message thread whichever thread calls. Off the message thread, or without
        a display, it returns once that is done. On the message thread with a display it returns at
        once and finishes on the message thread when the job ends: the job may have to ask a
        question, and the message thread must stay free to show it. Any threads may call at once
        (and restore states): the last analysis started describes the instrument, and a caller that
        waits returns once it is installed.

        A restore (setStateInformation) waits on the message thread too where the message loop can
        run inside it (Windows, where hosts restore on that thread and play right after): it returns
        with the restored sound installed, the job's windows live meanwhile. */
    void analyzeSample() override;

    /** Replaces how the analysis talks to the user; nullptr restores the default of this host.
        Not while an analysis runs. */
    void setAnalysisPrompt (std::unique_ptr<AnalysisPrompt> prompt);

    /** How the last analysis that no newer one replaced ended. */
    SampleAnalyzer::Outcome lastAnalysisOutcome() const { return analyzer.lastOutcome(); }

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
    bool hasPartials() const noexcept { return ! partials.empty(); }

    /** True while the instrument holds partials analysed with the current sample file, resolution
        and Reverse setting, so that what plays is what the settings describe. Not on the audio thread. */
    bool soundMatchesSettings() const override;

    /** The master list of analysed partials. */
    const Loris::PartialList& getPartials() const noexcept { return partials; }

    /** The host's sample rate; 44100 until the host prepares playback. */
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void analyze (bool fromSavedState, std::unique_lock<std::mutex> starting);
    bool waitInModalLoop (SampleAnalyzer::Ticket ticket);
    SampleAnalyzer::Settings currentSettings (bool fromSavedState) const;
    void finishAnalysis();
    void installPartials (Loris::PartialList result, const AnalysisSettings& settings);
    void publishAnalysisState();
    void reinstallPartials();
    void installInto (LorisVoice& voice, double samplePitch);
    LorisVoice* lorisVoice (int index) const;
    double currentSamplePitch() const;

    Loris::PartialList partials;
    GlossolariaSynthesiser synth;
    double sampleRate = 44100.0;
    SampleAnalyzer analyzer;
    juce::AudioFormatManager formatManager;
    // Setting and reading the values and starting their analysis go together; installs go one at a time.
    std::mutex startMutex, installMutex;
    mutable std::mutex analysedLock;
    std::optional<AnalysisSettings> analysedWith; // of the master list when it is not empty; guarded by analysedLock
    juce::ListenerList<Listener> analysisListeners; // message thread only
    LivenessGuard publishGuard;
    // False from the start of destruction: a modal loop that dispatched it must not touch the instance.
    std::shared_ptr<std::atomic<bool>> lifetime = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessor)
};
