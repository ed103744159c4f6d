#include "SampleAnalyzer.h"

#include "HeadlessPrompt.h"
#include "SampleFile.h"
#include "loris/Analyzer.h"
#include "loris/Channelizer.h"
#include "parameters/InstrumentParameters.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{
const juce::String questionTitle ("Do you...?");
const juce::String questionText ("Do you REALLY want to load sample longer than 20 sec?");

constexpr int framesPerRead = 1 << 16;
// Finer resolutions than the instrument offers would ask for analysis windows and transforms of
// gigabytes (0.001 Hz: 173 million samples).
constexpr double finestResolution = InstrumentParameters::frequencyResolutionRange.minimum;

double boundedResolution (double hz)
{
    return hz > 0.0 && hz < finestResolution ? finestResolution : hz;
}

// The mean of the channels is what they play together; it adds nothing that neither channel holds.
// A single channel comes out as it is.
void mergeToMono (const juce::AudioBuffer<float>& block, int frames, double* destination)
{
    const float* first = block.getReadPointer (0);
    const float* second = block.getReadPointer (block.getNumChannels() - 1);
    for (int i = 0; i < frames; ++i)
        destination[i] = 0.5 * (static_cast<double> (first[i]) + static_cast<double> (second[i]));
}

// The synthesizer would carry a NaN, an infinity or a huge value straight to the output. Each channel
// is checked: a mean can hide a value beyond the limit.
bool holdsAudio (const juce::AudioBuffer<float>& block, int frames)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const float* values = block.getReadPointer (channel);
        if (! std::all_of (values, values + frames, SampleFile::isAudio))
            return false;
    }
    return true;
}
} // namespace

SampleAnalyzer::SampleAnalyzer (juce::AudioFormatManager& formats, const juce::String& windowTitle)
    : juce::Thread ("Sample analysis"),
      formatManager (formats),
      title (windowTitle),
      prompt (std::make_unique<HeadlessPrompt>())
{
}

SampleAnalyzer::~SampleAnalyzer()
{
    stopAnalysis();
    callbacks.revoke();
}

void SampleAnalyzer::setPrompt (std::unique_ptr<AnalysisPrompt> newPrompt)
{
    const std::lock_guard<std::mutex> hold (launchMutex);
    jassert (! isRunning());
    prompt = newPrompt != nullptr ? std::move (newPrompt) : std::make_unique<HeadlessPrompt>();
}

bool SampleAnalyzer::mustNotWaitHere()
{
    const std::lock_guard<std::mutex> hold (launchMutex);
    return prompt->needsMessageThread() && juce::MessageManager::existsAndIsCurrentThread();
}

SampleAnalyzer::Ticket SampleAnalyzer::startAnalysis (const Settings& settings)
{
    return launch (settings, nullptr);
}

SampleAnalyzer::Outcome SampleAnalyzer::waitFor (Ticket ticket)
{
    std::unique_lock<std::mutex> lock (resultMutex);
    settled.wait (lock, [this, ticket] { return settledTicket >= ticket; });
    return outcome;
}

bool SampleAnalyzer::hasEnded (Ticket ticket) const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return settledTicket >= ticket;
}

SampleAnalyzer::Outcome SampleAnalyzer::runAndWait (const Settings& settings)
{
    return waitFor (startAnalysis (settings));
}

void SampleAnalyzer::runAsync (const Settings& settings, std::function<void()> onFinished)
{
    launch (settings, std::move (onFinished));
}

void SampleAnalyzer::stopAnalysis()
{
    const std::lock_guard<std::mutex> hold (launchMutex);
    endActiveRun();
}

SampleAnalyzer::Outcome SampleAnalyzer::lastOutcome() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return outcome;
}

std::optional<AnalysisFailure> SampleAnalyzer::lastFailure() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return failure;
}

Loris::PartialList SampleAnalyzer::copyPartials() const
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    return partials.value_or (Loris::PartialList {});
}

std::optional<Loris::PartialList> SampleAnalyzer::takePartials (Settings* analysedWith)
{
    const std::lock_guard<std::mutex> lock (resultMutex);
    if (partials.has_value() && analysedWith != nullptr)
        *analysedWith = partialsSettings;
    return std::exchange (partials, std::nullopt);
}

// The ticket is drawn before the active run ends, so that the run knows it was replaced.
SampleAnalyzer::Ticket SampleAnalyzer::launch (const Settings& settings, std::function<void()> onFinished)
{
    const std::lock_guard<std::mutex> hold (launchMutex);
    Ticket ticket;
    {
        const std::lock_guard<std::mutex> lock (resultMutex);
        ticket = ++newestTicket;
    }
    endActiveRun();

    runInputs = settings;
    runTicket = ticket;
    finishedCallback = std::move (onFinished);
    runNumber = runCounter.load();
    if (! startThread())
    {
        finishedCallback = nullptr;
        settle (ticket, Outcome::failed);
    }
    return ticket;
}

void SampleAnalyzer::endActiveRun()
{
    ++runCounter;
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    // A callback that passed its check before the counter moved ends before its owner changes or goes.
    callbacks.waitForRunningCall();
}

void SampleAnalyzer::run()
{
    auto onFinished = std::move (finishedCallback);
    const unsigned int launched = runNumber;

    samples.clear();
    sampleRate = 0.0;
    runFailure.reset();
    Outcome ended = Outcome::noFile;
    if (runInputs.sound.filePath.isNotEmpty())
    {
        prompt->jobStarted (title);
        ended = loadAndAnalyze();
        prompt->jobFinished();
    }
    settle (runTicket, ended);

    if (onFinished != nullptr)
        deliver (std::move (onFinished), launched);
}

// Only a run that no newer one replaced speaks for its settings: its waiters, and those of the runs
// it replaced, wake. A replaced run's partials are freed after the lock.
void SampleAnalyzer::settle (Ticket ticket, Outcome ended)
{
    Loris::PartialList result;
    result.swap (runPartials);
    const std::lock_guard<std::mutex> lock (resultMutex);
    if (ticket != newestTicket)
        return;
    if (ended == Outcome::analysed)
    {
        partials = std::move (result);
        partialsSettings = runInputs;
    }
    outcome = ended;
    failure = std::exchange (runFailure, std::nullopt);
    settledTicket = ticket;
    settled.notify_all();
}

SampleAnalyzer::Outcome SampleAnalyzer::loadAndAnalyze()
{
    try
    {
        juce::String problem;
        if (const auto failure = loadSample (problem))
        {
            if (*failure == Outcome::loadFailed)
                fail (AnalysisFailure::What::fileUnusable, problem);
            else if (*failure == Outcome::declined)
                fail (AnalysisFailure::What::declined, {});
            return *failure;
        }
        if (threadShouldExit() || ! analyzeLoadedSample())
            return Outcome::stopped;
        return Outcome::analysed;
    }
    catch (const std::bad_alloc&)
    {
        samples = {};
        sampleRate = 0.0;
        fail (AnalysisFailure::What::outOfMemory, {});
        return Outcome::failed;
    }
    catch (const std::exception& error)
    {
        fail (AnalysisFailure::What::analysisError, error.what());
        return Outcome::failed;
    }
}

void SampleAnalyzer::fail (AnalysisFailure::What what, const juce::String& detail)
{
    runFailure = AnalysisFailure { what, runInputs.sound.filePath, detail };
    prompt->showFailure (*runFailure);
}

std::optional<SampleAnalyzer::Outcome> SampleAnalyzer::loadSample (juce::String& problem)
{
    if (! juce::File::isAbsolutePath (runInputs.sound.filePath))
    {
        problem = "is not a full path";
        return Outcome::loadFailed;
    }
    const auto reader = SampleFile::open (formatManager, juce::File (runInputs.sound.filePath), &problem);
    if (reader == nullptr)
        return Outcome::loadFailed;

    const double seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    if (seconds > AnalysisPrompt::longSampleSeconds && ! agreesToLoadLongSample (seconds))
        return threadShouldExit() ? Outcome::stopped : Outcome::declined;

    prompt->setStatus ("Reading file...");
    problem = readMono (*reader);
    if (problem.isNotEmpty() || threadShouldExit())
    {
        samples.clear();
        return problem.isNotEmpty() ? Outcome::loadFailed : Outcome::stopped;
    }
    sampleRate = reader->sampleRate;
    return std::nullopt;
}

// A restored state was saved with its sample, so a prompt that cannot ask loads it and says so.
bool SampleAnalyzer::agreesToLoadLongSample (double seconds)
{
    if (! runInputs.fromSavedState)
        return prompt->askOkCancel (questionTitle, questionText);
    const auto notice = "Glossolaria loads " + runInputs.sound.filePath + " (" + juce::String (seconds, 1)
        + " s) without asking: it is longer than " + juce::String (AnalysisPrompt::longSampleSeconds)
        + " seconds, but the restored state was saved with it.";
    return prompt->askAboutRestoredLongSample (questionTitle, questionText, notice);
}

// Reads the whole file into samples as one channel; says what is wrong with its content, or nothing.
// A stop request ends the reading early, leaving samples incomplete.
juce::String SampleAnalyzer::readMono (juce::AudioFormatReader& reader)
{
    // Only two-channel files are merged; any other count is analysed from its first channel.
    const int channels = reader.numChannels == 2 ? 2 : 1;
    const juce::int64 length = reader.lengthInSamples;
    samples.resize (static_cast<std::size_t> (length));

    juce::AudioBuffer<float> block (channels, static_cast<int> (std::min<juce::int64> (framesPerRead, length)));
    for (juce::int64 start = 0; start < length && ! threadShouldExit(); start += framesPerRead)
    {
        const int frames = static_cast<int> (std::min<juce::int64> (framesPerRead, length - start));
        if (! reader.read (block.getArrayOfWritePointers(), channels, start, frames))
            return "cannot be read to its end";
        if (! holdsAudio (block, frames))
            return SampleFile::valuesOutOfRange();
        mergeToMono (block, frames, samples.data() + start);
    }

    if (runInputs.sound.reverse)
        std::reverse (samples.begin(), samples.end());
    return {};
}

bool SampleAnalyzer::analyzeLoadedSample()
{
    prompt->setStatus ("Anayzing sample...");

    // The channelizer rejects a pitch <= 0 but would label every partial 0 for a NaN or infinite one.
    if (! std::isfinite (runInputs.samplePitch))
        throw std::invalid_argument ("Sample pitch must be a finite frequency.");

    // Both are made before the long analysis so that bad settings fail at once.
    const double resolution = boundedResolution (runInputs.sound.frequencyResolution);
    Loris::Analyzer analyzer (resolution, 2.0 * resolution);
    const Loris::Channelizer channelizer (runInputs.samplePitch, 0.0);
    if (! analyzer.analyze (samples, sampleRate, [this] { return threadShouldExit(); }))
        return false;

    Loris::PartialList result;
    result.swap (analyzer.partials());

    prompt->setStatus ("Processing partials...");
    channelizer.channelize (result.begin(), result.end());
    result.sort ([] (const Loris::Partial& a, const Loris::Partial& b) { return a.startTime() < b.startTime(); });

    runPartials.swap (result);
    return true;
}

void SampleAnalyzer::deliver (std::function<void()> onFinished, unsigned int launched)
{
    auto finish = [this, launched, onFinished = std::move (onFinished)]
    {
        if (runCounter.load() == launched)
            onFinished();
    };

    if (! callbacks.post (finish))
        callbacks.runHere (finish);
}
