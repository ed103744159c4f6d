/*
 * Runs one render from start to finish in four steps: open the outputs, read the score, get a
 * sample analysed, then play and write. Each step returns nothing on success or one line of error,
 * and the first error ends the run. Outputs stay in temporary files until render() completes them.
 * Audio goes from the player straight to the WAV writer, or through a spool when the peak has to
 * be known before scaling. The steps share the processor, which holds the analysed partials, and
 * the gain, which reportWav() reads at the end.
 */
#include "RenderSession.h"

#include "AnalysisPlot.h"
#include "DemoSample.h"
#include "RenderFiles.h"
#include "RenderPrompt.h"
#include "RenderSpool.h"
#include "ScorePlayer.h"
#include "WavWriter.h"
#include "instrument/SampleChoice.h"
#include "analysis/SampleFile.h"
#include "analysis/SamplePitchEstimator.h"
#include "parameters/InstrumentParameters.h"

#include <iostream>

namespace
{
// Saved states are a few hundred bytes; anything much larger is not one.
constexpr juce::int64 largestState = 1 << 20;
// Past the score's end the notes still held play out, at most for the length of the sample.
constexpr double releaseSeconds = 0.1;
constexpr int renderChannels = 2;

juce::String decibels (double db)
{
    // Negative numbers bring their own sign, so 3 gives "+3.0" and -6 gives "-6.0".
    return (db > 0.0 ? "+" : "") + juce::String (db, 1);
}

// A magnitude and its level relative to full scale.
juce::String level (float magnitude)
{
    // Silence has no finite level in decibels, so a zero prints alone; 0.5 gives "0.500 = -6.0
    // dBFS".
    return juce::String (magnitude, 3) + (magnitude > 0.0f ? " = " + decibels (20.0 * std::log10 (magnitude)) + " dBFS" : juce::String());
}
} // namespace

RenderSession::RenderSession (const RenderOptions& chosen) : options (chosen), progress (ConsoleProgress::styleFor (chosen.quiet))
{
    // Ownership of the prompt goes to the processor; the plain pointer is kept so that
    // restoreState() can read the notice, and is valid only while the processor holds that prompt.
    auto renderPrompt = std::make_unique<RenderPrompt> (progress, options.allowLong);
    prompt = renderPrompt.get();
    processor.setAnalysisPrompt (std::move (renderPrompt));
}

RenderSession::~RenderSession() = default;

std::optional<juce::String> RenderSession::run()
{
    // The order matters: render() needs the open writers, the score and the partials that the
    // steps before it leave in the members.
    for (const auto& step :
         { &RenderSession::openOutputs, &RenderSession::readScore, &RenderSession::prepareSample, &RenderSession::render })
        if (auto failure = (this->*step)())
            return failure;
    return std::nullopt;
}

// Every destination is tried before the long work, so that a typo costs no waiting.
RenderSession::Failure RenderSession::openOutputs()
{
    // Clashes are looked for before any temporary file is created. A sample named inside a state
    // file is not known yet; restoreState() checks it later.
    if (auto clash = RenderFiles (options).findClash())
        return clash;
    wav = std::make_unique<WavWriter> (options.output, options.rate, renderChannels, options.bitsPerSample());
    if (auto error = wav->open(); error.isNotEmpty())
        return error;
    // Decibels to an amplitude factor: -20 dB gives 0.1 and 0 dB exactly 1. With --normalize this
    // is the default of 1 until normalize() replaces it.
    gain = static_cast<float> (std::pow (10.0, options.gainDb / 20.0));
    wav->setGain (gain);
    if (options.normalize)
    {
        spool = std::make_unique<RenderSpool> (options.output, renderChannels);
        if (auto error = spool->open(); error.isNotEmpty())
            return error;
    }
    // A file that was not asked for leaves its pointer null, which is how writeExtras() knows to
    // skip it.
    for (auto [destination, pending] : { std::pair { options.plot, &plotFile }, std::pair { options.saveState, &stateFile } })
    {
        if (destination == juce::File())
            continue;
        *pending = std::make_unique<PendingFile> (destination);
        if (auto error = (*pending)->open(); error.isNotEmpty())
            return error;
    }
    return std::nullopt;
}

RenderSession::Failure RenderSession::readScore()
{
    if (options.midi == juce::File())
    {
        score = Score::fromNotes (options.notes, options.rate);
        return std::nullopt;
    }
    auto read = Score::fromMidiFile (options.midi, options.rate, RenderOptions::longestRenderSeconds);
    if (auto* error = std::get_if<juce::String> (&read))
        return *error;
    score = std::move (std::get<Score> (read));
    return std::nullopt;
}

RenderSession::Failure RenderSession::prepareSample()
{
    if (options.state != juce::File())
        return restoreState();
    if (! options.demo)
        return chooseSample (options.sample);

    // A member and not a local, because TemporaryFile deletes its file when destroyed and the
    // analysis still has to read it.
    demoSample = std::make_unique<juce::TemporaryFile> (".wav");
    if (! DemoSample::write (demoSample->getFile()))
        return "cannot write the demo sample to " + demoSample->getFile().getFullPathName();
    return chooseSample (demoSample->getFile());
}

// What the editor does when the user picks a file and presses ANALYZE: remember the file, tune pitch
// and resolution to it (unless given), then analyse.
RenderSession::Failure RenderSession::chooseSample (const juce::File& sample)
{
    // Done first, so that a sample that is unreadable or too long is declined before time goes
    // into estimating its pitch.
    if (auto problem = checkSample (sample))
        return problem;

    juce::String unread;
    // The estimator runs only without --pitch, and unread stays empty otherwise. It is tested
    // before the pitch, so that a read error is not reported as a missing pitch.
    const double pitch = options.pitch ? *options.pitch : SamplePitchEstimator::estimate (processor.getFormatManager(), sample, &unread);
    if (unread.isNotEmpty())
        return sample.getFullPathName() + " " + unread;
    if (pitch <= 0.0)
        return "no pitch found in " + sample.getFullPathName() + "; give one with --pitch HZ";
    const double resolution = options.resolution.value_or (SampleChoice::resolutionFor (pitch));

    auto& parameters = processor.getParameterSet();
    const SampleChoice choice (parameters);
    choice.selectSample (sample);
    // Set in both cases, so the result does not rest on the value the parameter had before.
    parameters.set (InstrumentParameters::reverse, options.reverse ? 1.0 : 0.0, nullptr);
    choice.tuneTo (pitch, resolution);
    report ("Sample pitch " + juce::String (pitch) + " Hz" + (options.pitch ? "" : " (detected)") + ", analysing at "
            + juce::String (resolution) + " Hz resolution");

    // The outcome is read right after this call, so it has to return only when the analysis is
    // over.
    processor.analyzeSample();
    return explainMissingPartials (sample);
}

// A host restores a project the same way: the state's values, then the analysis of its sample.
RenderSession::Failure RenderSession::restoreState()
{
    const auto name = options.state.getFullPathName();
    if (! options.state.existsAsFile())
        return name + (options.state.exists() ? " is not a regular file" : " does not exist");
    // Checked before loading, so a wrong file is not read into memory; the limit also keeps the
    // size within an int for the cast below.
    if (options.state.getSize() > largestState)
        return name + " is too large for a saved state";
    juce::MemoryBlock blob;
    if (! options.state.loadFileAsData (blob))
        return "cannot read " + name;

    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    // Read after the state is restored, since that is when the job may leave a notice. It goes to
    // stderr even when quiet.
    if (const auto notice = prompt->getLastNotice(); notice.isNotEmpty())
        std::cerr << "glossolaria-render: " << notice << std::endl;
    // setStateInformation returns no result, so an empty sample path is the sign that the data was
    // not a usable state.
    const auto path = SampleChoice::samplePath (processor.getParameterSet());
    if (path.isEmpty())
        return name + " is not a saved Glossolaria state naming a sample";
    // The sample's path is known only now, so the outputs are compared again with it included.
    // Nothing has been replaced yet, as they are still temporary files.
    RenderFiles files (options);
    files.addInput (juce::File (path), "the sample the --state file names");
    if (auto clash = files.findClash())
        return clash;
    return explainMissingPartials (juce::File (path));
}

// The job keeps why it made no sound: a file it could not use is said as the tool says its own
// checks, anything else as the instrument's warning, on one line.
RenderSession::Failure RenderSession::explainMissingPartials (const juce::File& sample)
{
    // The partials decide, not the recorded failure: with partials there is something to play.
    if (processor.hasPartials())
        return std::nullopt;
    const auto failure = processor.lastAnalysisFailure();
    if (failure && failure->what == AnalysisFailure::What::fileUnusable)
        return failure->path + " " + failure->detail;
    // Each line-break character becomes a space and the ends are trimmed, which keeps the error on
    // one line.
    const auto warning = failure ? failure->message().replaceCharacters ("\r\n", "  ").trim() : juce::String();
    return "the analysis of " + sample.getFullPathName() + " gave no partials" + (warning.isNotEmpty() ? ": " + warning : juce::String());
}

RenderSession::Failure RenderSession::checkSample (const juce::File& sample)
{
    juce::String problem;
    const auto reader = SampleFile::open (processor.getFormatManager(), sample, &problem);
    if (reader == nullptr)
        return sample.getFullPathName() + " " + problem;

    // The length comes from the file's header data, without decoding the audio. A sample exactly
    // at the limit is accepted.
    const double seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    if (seconds > AnalysisPrompt::longSampleSeconds && ! options.allowLong)
        return "declined " + sample.getFullPathName() + " for its length: " + juce::String (seconds, 2) + " s is longer than "
            + juce::String (AnalysisPrompt::longSampleSeconds) + " s (--allow-long loads it)";
    return std::nullopt;
}

RenderSession::Failure RenderSession::render()
{
    // The tail lets notes held at the score's end ring out: at 48000 Hz, partials up to 1.5 s add
    // 1.6 s, or 76800 samples. Rounding up keeps the last fraction of a sample.
    const auto length = score->getLength() + static_cast<juce::int64> (std::ceil (soundingSeconds() * options.rate));
    progress.begin ("Rendering");
    ScorePlayer player (processor, options.rate, options.block);
    const bool played = player.play (
        *score, length,
        [this] (const juce::AudioBuffer<float>& block, int count)
        { return spool != nullptr ? spool->write (block, count) : wav->write (block, count); },
        [this] (double done) { progress.update (done); });
    progress.end();
    // If playing failed, normalize() is not called, so an incomplete spool is never replayed.
    if (! played || ! normalize())
        return "cannot write " + options.output.getFullPathName() + " (is the disk full?)";

    // The plot and the state come before the WAV is finished, so a failure in either returns
    // without the WAV in place.
    if (auto failure = writeExtras())
        return failure;
    if (auto error = wav->finish (score->getLength()); error.isNotEmpty())
        return error;
    reportWav();
    return std::nullopt;
}

// The spooled render goes into the WAV file scaled so that its peak is at the normalised level.
bool RenderSession::normalize()
{
    // Without --normalize the blocks already went to the WAV writer, so there is nothing left to
    // do.
    if (spool == nullptr)
        return true;
    // The target is about 0.9886, so a peak of 0.5 gets a gain of about 1.977. A silent render
    // keeps a gain of 1, which avoids dividing by zero.
    const double target = std::pow (10.0, RenderOptions::normalizedPeakDb / 20.0);
    gain = spool->getPeak() > 0.0f ? static_cast<float> (target / spool->getPeak()) : 1.0f;
    // Has to be set before the replay hands its first block to the writer.
    wav->setGain (gain);
    progress.begin ("Normalizing");
    const bool replayed = spool->replay ([this] (const juce::AudioBuffer<float>& block, int count) { return wav->write (block, count); },
                                         [this] (double done) { progress.update (done); });
    progress.end();
    return replayed;
}

RenderSession::Failure RenderSession::writeExtras()
{
    if (plotFile != nullptr)
    {
        const auto& parameters = processor.getParameterSet();
        const auto partials = processor.copyPartials();
        const auto sampleName
            = options.demo ? juce::String ("The demo sample") : juce::File (SampleChoice::samplePath (parameters)).getFileName();
        // Read from the parameters and not from the options, because a restored state brings its
        // own setting.
        const bool reversed = parameters.get (InstrumentParameters::reverse).getValue() != 0.0;
        const auto title = sampleName + (reversed ? " reversed" : "") + ": pitch "
            + parameters.get (InstrumentParameters::samplePitch).getDisplayText() + ", resolution "
            + parameters.get (InstrumentParameters::frequencyResolution).getDisplayText() + ", "
            + juce::String ((int) partials.size()) + " partials";
        const auto png = AnalysisPlot::toPng (AnalysisPlot::draw (partials, title));
        // The result of the write is not looked at here; commit() checks the stream's status and
        // reports a failure.
        plotFile->stream->write (png.getData(), png.getSize());
        if (auto error = plotFile->commit(); error.isNotEmpty())
            return error;
        report ("Wrote " + options.plot.getFullPathName());
    }
    if (stateFile != nullptr)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateFile->stream->write (state.getData(), state.getSize());
        if (auto error = stateFile->commit(); error.isNotEmpty())
            return error;
        report ("Wrote " + options.saveState.getFullPathName());
    }
    return std::nullopt;
}

// The report names the level, and a warning says when an integer file clipped and how to avoid it.
void RenderSession::reportWav() const
{
    const auto name = options.output.getFullPathName();
    const float peak = wav->getPeak();
    // A gain of 0 dB is exactly 1, so the comparison leaves the gain out of the line when nothing
    // was scaled.
    report ("Wrote " + name + " (" + juce::String (wav->getLength() / options.rate, 2) + " s, "
            + (gain != 1.0f ? "gain " + decibels (20.0 * std::log10 (gain)) + " dB, " : juce::String()) + "peak " + level (peak) + ")");
    if (wav->getClipped() > 0)
    {
        // The excess over full scale in decibels, rounded up to a tenth so that the suggested gain
        // is enough: a peak of 1.5 is 3.52 dB over, which becomes 3.6, and with --gain 2 the
        // advice is -1.6.
        const double overshoot = std::ceil (200.0 * std::log10 (peak)) / 10.0;
        warn ("warning: " + juce::String (wav->getClipped()) + " samples clipped in the " + juce::String (options.bitsPerSample())
              + "-bit file (peak " + level (peak) + "); lower the level with --gain " + juce::String (options.gainDb - overshoot, 1)
              + " or use --normalize");
    }
    // Only a note, since the file keeps the name the user chose.
    if (! options.output.hasFileExtension ("wav;wave"))
        warn ("note: " + name + " is written as a WAV file, the only format the render tool writes");
}

void RenderSession::report (const juce::String& line) const
{
    if (! options.quiet)
        std::cout << line << std::endl;
}

// Warnings are not part of the report: they reach the user even when quiet.
void RenderSession::warn (const juce::String& line) const
{
    std::cerr << "glossolaria-render: " << line << std::endl;
}

// A note lasts as long as the sample, so notes held at the score's end sound at most that long.
double RenderSession::soundingSeconds() const
{
    // The longest partial sets the length. With no partials only the release time would remain,
    // but prepareSample() has already ended the run in that case.
    double end = 0.0;
    for (const auto& partial : processor.copyPartials())
        end = std::max (end, partial.endTime());
    return end + releaseSeconds;
}
