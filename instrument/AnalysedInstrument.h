#pragma once

#include "parameters/ConcurrentParameterSet.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** What an editor may ask of the instrument: the processor it edits, its parameters, the audio formats
    it reads, to analyse the sample its settings name, whether the analysed sound matches the settings
    an analysis depends on, and to be told on the message thread when that may have changed. */
class AnalysedInstrument
{
public:
    /** Hears on the message thread when the analysed sound may have changed. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** An analysis has ended, whether or not it changed the sound. */
        virtual void analysisEnded() = 0;
    };

    virtual ~AnalysedInstrument() = default;

    /** The processor an editor of this instrument belongs to. */
    virtual juce::AudioProcessor& getProcessor() noexcept = 0;

    /** Every parameter, in host order. */
    virtual veldrin::ConcurrentParameterSet& getParameterSet() noexcept = 0;

    /** The audio formats the instrument reads. */
    virtual juce::AudioFormatManager& getFormatManager() noexcept = 0;

    /** Analyses the sample "Last Sample Path" names with the current settings and installs the result;
        on the message thread it may return before the analysis has ended. */
    virtual void analyzeSample() = 0;

    /** True while the analysed sound is the one the sample file, resolution and Reverse describe. */
    virtual bool soundMatchesSettings() const = 0;

    /** listener hears of every analysis that ends from now on; message thread only. */
    virtual void addAnalysisListener (Listener* listener) = 0;

    /** Stops telling listener; message thread only. */
    virtual void removeAnalysisListener (Listener* listener) = 0;
};
