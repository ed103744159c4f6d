#pragma once

#include "ImageKnobLarge.h"
#include "MessageThreadRelay.h"
#include "PitchEstimationJob.h"
#include "ResourceCache.h"
#include "instrument/AnalysedInstrument.h"
#include "instrument/SampleChoice.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>

/** The instrument's fixed 300 x 300 window: knobs and value labels for "Sample Pitch" and
    "Frequency Resolution", the sample's name with a Select button, >>> (resolution := 0.8 x pitch),
    Reverse, ANALYZE and an LED that is lit while the analysed sound matches the settings.
    Parameter changes reach it on the dispatcher thread and are shown on the message thread; the end
    of an analysis reaches it on the message thread. */
class GlossolariaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public veldrin::ParameterObserver,
                                        public AnalysedInstrument::Listener,
                                        public juce::Button::Listener,
                                        public juce::Label::Listener
{
public:
    /** Edits instrument, which must outlive it; takes ownership of resources, which it releases last. */
    GlossolariaAudioProcessorEditor (AnalysedInstrument& instrument, veldrin::ResourceCache* resources);
    ~GlossolariaAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void labelTextChanged (juce::Label* label) override;

    bool isRealtimePriority() const override { return false; }
    /** Dispatcher thread: the change is shown on the message thread, the LED with it. */
    void onParameterUpdated (const veldrin::Parameter* parameter) override;

    /** Lights the LED while the instrument's analysed sound matches the settings. */
    void analysisEnded() override;

    /** Takes file as the chosen sample: shows its name, stores its path and, when it reads as
        audio, sets the pitch to its estimate and the resolution to 0.8 times that (shortly after,
        on the message thread). A file that does not exist changes nothing. */
    void loadSampleFile (const juce::File& file);

private:
    /** A parameter the editor shows: its place is its bit among the pending changes. */
    struct ShownParameter
    {
        veldrin::Parameter* parameter;
        void (GlossolariaAudioProcessorEditor::*show) (const veldrin::Parameter& parameter);
    };
    using ShownParameters = std::array<ShownParameter, 4>;
    ShownParameters shownParametersOf (veldrin::ConcurrentParameterSet& set);

    void createChildren();

    /** Adds child to the editor, visible, and hands it back to its owning field. */
    template<typename Child>
    std::unique_ptr<Child> shown (std::unique_ptr<Child> child)
    {
        addAndMakeVisible (*child);
        return child;
    }
    void configureLabels();
    void configureButtons();
    void installLookAndFeel();
    void chooseFile();
    void pitchEstimated (double pitch);
    void setFromLabel (juce::Label& label, veldrin::Parameter& parameter);
    void showPendingChanges();
    void showParameter (const veldrin::Parameter* parameter);
    void showPitch (const veldrin::Parameter& parameter);
    void showResolution (const veldrin::Parameter& parameter);
    void showPath (const veldrin::Parameter& parameter);
    void showReverse (const veldrin::Parameter& parameter);
    unsigned int changeBit (const veldrin::Parameter* parameter) const;
    void showAnalysisState();

    AnalysedInstrument& instrument;
    std::unique_ptr<veldrin::ResourceCache> resources;
    veldrin::ConcurrentParameterSet* parameters;
    SampleChoice sampleChoice;
    const ShownParameters shownParameters;
    std::atomic<unsigned int> pendingChanges { 0 };
    MessageThreadRelay relay { [this] { showPendingChanges(); } };
    PitchEstimationJob pitchJob { [this] (double pitch) { pitchEstimated (pitch); } };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::LookAndFeel_V4 lookAndFeel;

    std::unique_ptr<veldrin::ImageKnobLarge> pitchKnob;
    std::unique_ptr<veldrin::ImageKnobLarge> resolutionKnob;
    std::unique_ptr<juce::Label> sampleLbl;
    std::unique_ptr<juce::ImageButton> selectBtn;
    std::unique_ptr<juce::ImageButton> analyzeBtn;
    std::unique_ptr<juce::Label> pitchLbl;
    std::unique_ptr<juce::Label> resolutionLbl;
    std::unique_ptr<juce::ImageButton> copyPitchBtn;
    std::unique_ptr<juce::ImageButton> ledBtn;
    std::unique_ptr<juce::ImageButton> reverseBtn;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlossolariaAudioProcessorEditor)
};
