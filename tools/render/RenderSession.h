#pragma once

#include "ConsoleProgress.h"
#include "PendingFile.h"
#include "RenderOptions.h"
#include "Score.h"
#include "plugin/GlossolariaAudioProcessor.h"

#include <optional>

class RenderPrompt;
class RenderSpool;
class WavWriter;

/** One run of the render tool: the instrument set up headless from a sample or a saved state, the
    score played through it, and the outputs written. Any failure is one line of text. */
class RenderSession
{
public:
    explicit RenderSession (const RenderOptions& options);
    ~RenderSession();

    /** Does the whole run; the line that says what went wrong, or nothing when all was written. */
    std::optional<juce::String> run();

private:
    using Failure = std::optional<juce::String>;

    Failure openOutputs();
    Failure readScore();
    Failure prepareSample();
    Failure chooseSample (const juce::File& sample);
    Failure restoreState();
    Failure explainMissingPartials (const juce::File& sample);
    Failure checkSample (const juce::File& sample);
    Failure render();
    bool normalize();
    Failure writeExtras();
    void reportWav() const;
    void report (const juce::String& line) const;
    void warn (const juce::String& line) const;
    double soundingSeconds() const;

    const RenderOptions& options;
    ConsoleProgress progress;
    GlossolariaAudioProcessor processor;
    RenderPrompt* prompt = nullptr; // owned by the processor's analysis job
    std::optional<Score> score;
    std::unique_ptr<juce::TemporaryFile> demoSample;
    std::unique_ptr<WavWriter> wav;
    std::unique_ptr<RenderSpool> spool; // holds the render until its peak is known, when normalising
    float gain = 1.0f;
    std::unique_ptr<PendingFile> plotFile, stateFile;
};
