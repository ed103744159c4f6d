#include "GlossolariaAudioProcessor.h"
#include "ModalMessageLoop.h"

#include "gui/CreateResourceCache.h"
#include "gui/GlossolariaAudioProcessorEditor.h"
#include "gui/ProgressWindowPrompt.h"
#include "loris/Resampler.h"
#include "parameters/InstrumentParameters.h"
#include "synthesis/LorisSound.h"
#include "synthesis/LorisVoice.h"
#include "synthesis/ScopedX87Precision.h"

// The job only keeps the address of the format manager declared after it.
GlossolariaAudioProcessor::GlossolariaAudioProcessor() : analyzer (formatManager, "Glossolaria is loading...")
{
    InstrumentParameters::addTo (parameterSet);
    publishParametersToHost();

    // The voices synthesise at the stored rate until the host prepares playback.
    synth.setCurrentPlaybackSampleRate (playbackRate);
    // Notes read the current sample pitch, so a host change is heard at the next note.
    for (int index = 0; index < numVoices; ++index)
    {
        auto* voice = new LorisVoice();
        voice->followSamplePitch (&parameterSet.get (InstrumentParameters::samplePitch));
        synth.addVoice (voice);
    }
    synth.addSound (new LorisSound());

    formatManager.registerBasicFormats();
    // Whether windows may be shown is decided per run: hosts build plug-ins on threads of their own.
    setAnalysisPrompt (nullptr);
}

// No run starts once the calls find the instance closed; the one in progress is stopped, which wakes
// the calls waiting for it. The job reads through the format manager, which is destroyed first.
GlossolariaAudioProcessor::~GlossolariaAudioProcessor()
{
    {
        const std::lock_guard<std::mutex> starting (startMutex);
        calls.close();
    }
    publishing.revoke();
    analyzer.stopAnalysis();
    calls.waitForOtherThreads();
}

const juce::String GlossolariaAudioProcessor::getName() const
{
    return "Glossolaria";
}

// The voices' content is built for one rate, so a new rate gives them the master list again. The
// voices' rate changes with the sound's, so that no install builds content for a rate about to go.
void GlossolariaAudioProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    VeldrinPluginBase::prepareToPlay (newSampleRate, samplesPerBlock);
    const std::lock_guard<std::mutex> hold (soundMutex);
    const bool rateChanged = newSampleRate != playbackRate;
    playbackRate = newSampleRate;
    synth.setCurrentPlaybackSampleRate (newSampleRate);
    quantizeHeld (newSampleRate);
    if (rateChanged)
        reinstallPartials();
}

// The host's audio thread may hold the x87 unit at any precision; 32-bit builds still use it for
// conversions and the maths library.
void GlossolariaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ScopedX87Precision precision;
    VeldrinPluginBase::processBlock (buffer, midi);

    for (int channel = 0; channel < getTotalNumInputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
}

juce::AudioProcessorEditor* GlossolariaAudioProcessor::createEditor()
{
    return new GlossolariaAudioProcessorEditor (*this, createResourceCache());
}

// Of two restores at once one wins whole: its values and the run that analyses them go together.
void GlossolariaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const CallsInProgress::Call call (calls);
    std::unique_lock<std::mutex> starting (startMutex);
    if (! call.instanceOpen())
        return;
    VeldrinPluginBase::setStateInformation (data, sizeInBytes);
    analyze (true, call, std::move (starting));
}

void GlossolariaAudioProcessor::setAnalysisPrompt (std::unique_ptr<AnalysisPrompt> prompt)
{
    if (prompt == nullptr)
        prompt = std::make_unique<ProgressWindowPrompt>();
    analyzer.setPrompt (std::move (prompt));
}

void GlossolariaAudioProcessor::analyzeSample()
{
    const CallsInProgress::Call call (calls);
    std::unique_lock<std::mutex> starting (startMutex);
    if (call.instanceOpen())
        analyze (false, call, std::move (starting));
}

// The values are read and their run started under the caller's lock, so that the last run started
// analyses the last values set. Any thread but the message thread waits, without the lock, for its
// own run or for the newer one that replaced it. The message thread must stay free to show the job's
// windows: a restore there waits in a modal loop where the platform's hosts expect a restore to
// return with its sound (Windows); elsewhere, and for the editor's ANALYZE, it returns at once.
void GlossolariaAudioProcessor::analyze (bool fromSavedState, const CallsInProgress::Call& call, std::unique_lock<std::mutex> starting)
{
    const auto settings = currentSettings (fromSavedState);
    const bool onMessageThread = analyzer.mustNotWaitHere();
    if (onMessageThread && ! (fromSavedState && ModalMessageLoop::isAvailable()))
    {
        analyzer.runAsync (settings, [this] { finishAnalysis(); });
        return;
    }
    const auto ticket = analyzer.startAnalysis (settings);
    starting.unlock();
    if (onMessageThread)
        waitInModalLoop (ticket, call);
    else
        analyzer.waitFor (ticket);
    if (call.instanceOpen())
        finishAnalysis();
}

// A host may close the instance from a message that the loop dispatches: nothing of it may be touched then.
void GlossolariaAudioProcessor::waitInModalLoop (SampleAnalyzer::Ticket ticket, const CallsInProgress::Call& call)
{
    ModalMessageLoop::runUntil ([&] { return ! call.instanceOpen() || analyzer.hasEnded (ticket); });
}

SampleAnalyzer::Settings GlossolariaAudioProcessor::currentSettings (bool fromSavedState) const
{
    return { AnalysisSettings::of (parameterSet), currentSamplePitch(), fromSavedState };
}

// A run that made no new partials (no file, unreadable, declined, failed) leaves the sound as it was,
// and so does a caller that finds the partials installed by another. The settings may have changed
// while the job ran: the sound is that of the job's inputs.
void GlossolariaAudioProcessor::finishAnalysis()
{
    {
        const std::lock_guard<std::mutex> hold (soundMutex);
        SampleAnalyzer::Settings analysed;
        if (auto result = analyzer.takePartials (&analysed))
            install (std::move (*result), analysed.sound);
    }
    publishAnalysisState();
}

bool GlossolariaAudioProcessor::soundMatchesSettings() const
{
    const auto current = AnalysisSettings::of (parameterSet);
    const std::lock_guard<std::mutex> lock (analysedLock);
    return analysedWith.has_value() && *analysedWith == current;
}

bool GlossolariaAudioProcessor::hasPartials() const
{
    const std::lock_guard<std::mutex> lock (analysedLock);
    return analysedWith.has_value();
}

Loris::PartialList GlossolariaAudioProcessor::copyPartials() const
{
    const std::lock_guard<std::mutex> hold (soundMutex);
    return partials;
}

double GlossolariaAudioProcessor::getPlaybackRate() const
{
    const std::lock_guard<std::mutex> hold (soundMutex);
    return playbackRate;
}

void GlossolariaAudioProcessor::addAnalysisListener (Listener* listener)
{
    analysisListeners.add (listener);
}

void GlossolariaAudioProcessor::removeAnalysisListener (Listener* listener)
{
    analysisListeners.remove (listener);
}

// Listeners are told on the message thread only, and never by a late call after the processor has gone.
void GlossolariaAudioProcessor::publishAnalysisState()
{
    const auto tell = [this] { analysisListeners.call ([] (Listener& listener) { listener.analysisEnded(); }); };
    if (juce::MessageManager::existsAndIsCurrentThread())
        tell();
    else
        publishing.post (tell);
}

void GlossolariaAudioProcessor::installPartials (Loris::PartialList result)
{
    const std::lock_guard<std::mutex> hold (soundMutex);
    install (std::move (result), AnalysisSettings::of (parameterSet));
}

void GlossolariaAudioProcessor::install (Loris::PartialList result, const AnalysisSettings& settings)
{
    partials.clear();
    partials.swap (result);
    quantizeHeld (playbackRate);

    const double samplePitch = currentSamplePitch();
    const int count = synth.getNumVoices();
    for (int index = 0; index < count; ++index)
        if (auto* voice = lorisVoice (index))
            installInto (*voice, samplePitch);

    const std::lock_guard<std::mutex> lock (analysedLock);
    analysedWith = partials.empty() ? std::nullopt : std::optional<AnalysisSettings> (settings);
}

void GlossolariaAudioProcessor::quantizePartials (double rate)
{
    const std::lock_guard<std::mutex> hold (soundMutex);
    quantizeHeld (rate);
}

void GlossolariaAudioProcessor::quantizeHeld (double rate)
{
    Loris::Resampler resampler (1.0 / rate);
    resampler.setPhaseCorrect (true);
    for (auto& partial : partials)
        resampler.quantize (partial);
}

void GlossolariaAudioProcessor::reinstallPartials()
{
    const int count = synth.getNumVoices();
    for (int index = 0; index < count; ++index)
        if (auto* voice = lorisVoice (index))
            installInto (*voice, voice->getSamplePitch());
}

// Voices are installed in index order: the first builds the sound from the master list and the
// others share it. Content is built without any lock; the audio thread is held off only for the
// constant-time commit, and the voice's previous content is freed once the lock is released.
void GlossolariaAudioProcessor::installInto (LorisVoice& voice, double samplePitch)
{
    auto* const first = lorisVoice (0);
    auto content = first == nullptr || first == &voice ? voice.prepare (partials) : voice.prepareSharing (*first);
    const juce::ScopedLock lock (getCallbackLock());
    voice.commit (content, samplePitch);
}

LorisVoice* GlossolariaAudioProcessor::lorisVoice (int index) const
{
    return dynamic_cast<LorisVoice*> (synth.getVoice (index));
}

double GlossolariaAudioProcessor::currentSamplePitch() const
{
    return parameterSet.get (InstrumentParameters::samplePitch).getValue();
}
