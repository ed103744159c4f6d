/*
 * Shows four parameters of an analysed instrument and turns clicks, typed text and a chosen file
 * into changes to them. Controls write to the parameter set and are redrawn from the stored value,
 * so display and parameter agree after clamping. A parameter change only marks a bit and asks the
 * relay for an update; showPendingChanges then redraws what was marked and the LED. A chosen file
 * is stored first, then handed to the pitch job, whose estimate arrives in pitchEstimated and
 * tunes the instrument.
 */
#include "GlossolariaAudioProcessorEditor.h"

#include "GlossolariaResources.h"
#include "WindowSupport.h"
#include "analysis/SampleFile.h"
#include "instrument/Utf8Text.h"
#include "parameters/InstrumentParameters.h"

#include <optional>

namespace
{
const juce::Colour transparentWhite (0x00ffffff);
const juce::Colour editorHighlight (0x40ffffff);

// The empty middle image makes the button keep its normal picture under the mouse. The down
// picture also serves while the button is toggled on, which is how the LED lights. The first false
// leaves the size to resized(), and the final zero makes the whole rectangle clickable,
// transparent pixels included.
void setPictures (juce::ImageButton& button, const void* normal, int normalSize, const void* down, int downSize)
{
    button.setImages (false, true, true, juce::ImageCache::getFromMemory (normal, normalSize), 1.0f, juce::Colours::transparentBlack,
                      juce::Image(), 1.0f, juce::Colours::transparentBlack, juce::ImageCache::getFromMemory (down, downSize), 1.0f,
                      juce::Colours::transparentBlack, 0.0f);
}

void setPanelPictures (juce::ImageButton& button)
{
    setPictures (button, BinaryData::panel_button_png, BinaryData::panel_button_pngSize, BinaryData::panel_button_down_png,
                 BinaryData::panel_button_down_pngSize);
}

std::unique_ptr<juce::ImageButton> makeButton (const juce::String& name)
{
    return std::make_unique<juce::ImageButton> (name);
}

// A label passes the colours set on it to the text editor it opens, so these two show only while
// the user types.
std::unique_ptr<juce::Label> makeLabel (const juce::String& name)
{
    auto label = std::make_unique<juce::Label> (name, juce::String());
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

// "50 Hz to 10 kHz": the pitches a sample may have, as the editor's warning says them.
juce::String pitchRangeText()
{
    // The switch to kHz includes 1000 itself.
    const auto hertz = [] (double value)
    { return value >= 1000.0 ? juce::String (value / 1000.0, 0, false) + " kHz" : juce::String (value, 0, false) + " Hz"; };
    const auto& range = InstrumentParameters::samplePitchRange;
    return hertz (range.minimum) + " to " + hertz (range.maximum);
}

// Needed because getDoubleValue returns 0 for text without a number, which typedValue would then
// clamp into the range and store. One sign and one leading point may precede the digit: "-.5" and
// "440 Hz" pass, "Hz 440" and "-" do not.
bool startsWithNumber (const juce::String& text)
{
    auto rest = text.trimStart().getCharPointer();
    if (*rest == '+' || *rest == '-')
        ++rest;
    if (*rest == '.')
        ++rest;
    return juce::CharacterFunctions::isDigit (*rest);
}

// The value a user typed, as the parameter takes it: single precision, within the parameter's
// range. Text that does not start with a number is none.
std::optional<double> typedValue (const juce::String& text, const veldrin::Parameter& parameter)
{
    if (! startsWithNumber (text))
        return std::nullopt;
    // The value goes through float before the limits are applied, so the range check sees the
    // rounded number. Typing 0.1 gives about 0.1000000015.
    const auto value = (double) (float) text.getDoubleValue();
    return juce::jlimit (parameter.getMinValue(), parameter.getMaxValue(), value);
}
} // namespace

// The order matters: the labels, buttons and look-and-feel need the children to exist, and so does
// the first showParameter. setSize comes last because it calls resized(), which uses every child
// without a null check.
GlossolariaAudioProcessorEditor::GlossolariaAudioProcessorEditor (AnalysedInstrument& edited, veldrin::ResourceCache* resourceCache)
    : juce::AudioProcessorEditor (edited.getProcessor()),
      instrument (edited),
      resources (resourceCache),
      parameters (&edited.getParameterSet()),
      sampleChoice (edited.getParameterSet()),
      shownParameters (shownParametersOf (edited.getParameterSet()))
{
    createChildren();
    backgroundImage = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    configureLabels();
    installLookAndFeel();
    configureButtons();

    for (const auto& shown : shownParameters)
    {
        // Observing before the first display means a change made in between is still reported and
        // drawn.
        shown.parameter->addObserver (this);
        showParameter (shown.parameter);
    }

    instrument.addAnalysisListener (this);
    showAnalysisState();
    setSize (300, 300);
}

// Unregistered first, so that no notification is running or starts while the parts go.
GlossolariaAudioProcessorEditor::~GlossolariaAudioProcessorEditor()
{
    instrument.removeAnalysisListener (this);
    for (const auto& shown : shownParameters)
        shown.parameter->removeObserver (this);
    // The job and the relay are stopped before the children go, because pitchEstimated and
    // showPendingChanges both use them.
    pitchJob.stop();
    relay.cancel();
    chooser.reset();

    pitchKnob.reset();
    resolutionKnob.reset();
    sampleLbl.reset();
    selectBtn.reset();
    analyzeBtn.reset();
    pitchLbl.reset();
    resolutionLbl.reset();
    copyPitchBtn.reset();
    ledBtn.reset();
    reverseBtn.reset();
    // The look-and-feel is a member of this editor, so the component must let go of it before the
    // members are destroyed.
    setLookAndFeel (nullptr);
}

// One row ties a parameter to the method that draws it. A row's position is also its bit in
// pendingChanges, and the constructor and destructor walk the same table to add and remove the
// observer.
GlossolariaAudioProcessorEditor::ShownParameters GlossolariaAudioProcessorEditor::shownParametersOf (veldrin::ConcurrentParameterSet& set)
{
    return { { { &set.get (InstrumentParameters::samplePitch), &GlossolariaAudioProcessorEditor::showPitch },
               { &set.get (InstrumentParameters::frequencyResolution), &GlossolariaAudioProcessorEditor::showResolution },
               { &set.get (InstrumentParameters::reverse), &GlossolariaAudioProcessorEditor::showReverse },
               { &set.get (InstrumentParameters::lastSamplePath), &GlossolariaAudioProcessorEditor::showPath } } };
}

void GlossolariaAudioProcessorEditor::createChildren()
{
    pitchKnob = shown (std::make_unique<veldrin::ImageKnobLarge> (parameters, InstrumentParameters::samplePitch.name, resources.get()));
    pitchKnob->setName ("knob");
    resolutionKnob
        = shown (std::make_unique<veldrin::ImageKnobLarge> (parameters, InstrumentParameters::frequencyResolution.name, resources.get()));
    resolutionKnob->setName ("knob");

    sampleLbl = shown (makeLabel ("sampleLbl"));
    selectBtn = shown (makeButton ("selectBtn"));
    analyzeBtn = shown (makeButton ("analyzeBtn"));
    pitchLbl = shown (makeLabel ("pitchLbl"));
    resolutionLbl = shown (makeLabel ("resolutionLbl"));
    // The >>> button's name is "analyzeBtn" too: hosts and tests that find children by name rely on it.
    copyPitchBtn = shown (makeButton ("analyzeBtn"));
    ledBtn = shown (makeButton ("ledBtn"));
    setPictures (*ledBtn, BinaryData::led_off_png, BinaryData::led_off_pngSize, BinaryData::led_on_png, BinaryData::led_on_pngSize);
    reverseBtn = shown (makeButton ("reverseBtn"));

    // Each button reports to buttonClicked, which tells them apart by pointer, so the shared name
    // does no harm here.
    for (auto* button : { selectBtn.get(), analyzeBtn.get(), copyPitchBtn.get(), ledBtn.get(), reverseBtn.get() })
        button->addListener (this);
}

void GlossolariaAudioProcessorEditor::configureLabels()
{
    sampleLbl->setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 13.5f, juce::Font::plain));
    sampleLbl->setJustificationType (juce::Justification::centredLeft);
    sampleLbl->setEditable (false, false, false);
    sampleLbl->setColour (juce::Label::backgroundColourId, juce::Colour (0x009f9d9d));

    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::display_font_otf, BinaryData::display_font_otfSize);
    const auto displayFont = juce::Font (typeface).withHeight (11.5f);
    for (auto* label : { pitchLbl.get(), resolutionLbl.get() })
    {
        label->setFont (displayFont);
        label->setJustificationType (juce::Justification::centred);
        // A single or a double click opens the text editor, and the last false keeps the typed
        // text when focus is lost.
        label->setEditable (true, true, false);
        label->setColour (juce::TextEditor::highlightColourId, editorHighlight);
        label->addListener (this);
    }
    pitchLbl->setColour (juce::Label::textColourId, juce::Colour (0xf2c3c3c3));
    resolutionLbl->setColour (juce::Label::textColourId, juce::Colour (0xffc3c3c3));
    resolutionLbl->setColour (juce::Label::outlineColourId, transparentWhite);
}

// The labels' text editors get no outline and a faint highlight; the editor's own look-and-feel
// carries that to its children and leaves the rest of the process alone.
void GlossolariaAudioProcessorEditor::installLookAndFeel()
{
    lookAndFeel.setColour (juce::TextEditor::focusedOutlineColourId, transparentWhite);
    lookAndFeel.setColour (juce::TextEditor::outlineColourId, transparentWhite);
    lookAndFeel.setColour (juce::TextEditor::highlightColourId, editorHighlight);
    setLookAndFeel (&lookAndFeel);
}

void GlossolariaAudioProcessorEditor::configureButtons()
{
    setPictures (*selectBtn, BinaryData::select_button_png, BinaryData::select_button_pngSize, BinaryData::select_button_down_png,
                 BinaryData::select_button_down_pngSize);
    for (auto* button : { analyzeBtn.get(), copyPitchBtn.get(), reverseBtn.get() })
        setPanelPictures (*button);
    // The button flips its own state before its listeners are called, so buttonClicked reads the
    // new state.
    reverseBtn->setClickingTogglesState (true);
}

void GlossolariaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffbdbdbd));
    // drawImage takes its opacity from the current colour; an opaque one draws the background at
    // full strength.
    g.setColour (juce::Colours::black);
    g.drawImage (backgroundImage, 0, 0, 300, 300, 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

void GlossolariaAudioProcessorEditor::resized()
{
    // Positions are fixed pixels for the 300 x 300 size set in the constructor and must match the
    // background picture. Each number label is centred under its knob: 60 + 64 / 2 and 57 + 70 / 2
    // both give 92. The copy button is centred at 150, with 4 pixels between it and either knob.
    pitchKnob->setBounds (60, 129, 64, 64);
    resolutionKnob->setBounds (176, 129, 64, 64);
    sampleLbl->setBounds (24, 45, 176, 20);
    selectBtn->setBounds (194, 41, 88, 30);
    analyzeBtn->setBounds (105, 230, 92, 48);
    pitchLbl->setBounds (57, 192, 70, 24);
    resolutionLbl->setBounds (173, 192, 70, 24);
    copyPitchBtn->setBounds (128, 155, 44, 32);
    ledBtn->setBounds (240, 240, 24, 24);
    reverseBtn->setBounds (23, 238, 88, 30);
}

// The LED is only an indicator: a click on it matches no branch. The reverse button writes its
// state to the parameter, and showReverse later sets the button from the stored value.
void GlossolariaAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == selectBtn.get())
        chooseFile();
    else if (button == analyzeBtn.get())
        instrument.analyzeSample();
    else if (button == copyPitchBtn.get())
        sampleChoice.matchResolutionToPitch();
    else if (button == reverseBtn.get())
        parameters->set (InstrumentParameters::reverse, reverseBtn->getToggleState() ? 1.0 : 0.0, nullptr);
}

void GlossolariaAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    if (label == pitchLbl.get())
        setFromLabel (*label, parameters->get (InstrumentParameters::samplePitch));
    else if (label == resolutionLbl.get())
        setFromLabel (*label, parameters->get (InstrumentParameters::frequencyResolution));
}

// No sender: the editor hears of its own change and rewrites the label with the stored value.
// Text without a number changes nothing, and the label shows the stored value at once.
void GlossolariaAudioProcessorEditor::setFromLabel (juce::Label& label, veldrin::Parameter& parameter)
{
    // While the text editor is open the text is not final, so nothing is stored yet.
    if (label.isBeingEdited())
        return;
    if (const auto value = typedValue (label.getText(), parameter))
        parameters->set (&parameter, *value, nullptr);
    else
        showParameter (&parameter);
}

void GlossolariaAudioProcessorEditor::onParameterUpdated (const veldrin::Parameter* parameter)
{
    // The bit is set before the request, so the update that follows finds it. Changes that arrive
    // before that update are merged: pitch is bit 1 and reverse is bit 4, so both together leave 5
    // and need one redraw. The atomic operation keeps marks made on different threads.
    pendingChanges.fetch_or (changeBit (parameter));
    relay.request();
}

unsigned int GlossolariaAudioProcessorEditor::changeBit (const veldrin::Parameter* parameter) const
{
    for (std::size_t index = 0; index < shownParameters.size(); ++index)
        if (shownParameters[index].parameter == parameter)
            return 1u << index;
    // A parameter outside the table has no bit: its change redraws no control, but the LED is
    // still brought up to date.
    return 0u;
}

// The LED follows every change: a setting may have left the analysed sound or come back to it.
void GlossolariaAudioProcessorEditor::showPendingChanges()
{
    // Reading and clearing in one step loses nothing: a change that comes later sets its bit again
    // and makes its own request.
    const auto changes = pendingChanges.exchange (0);
    for (const auto& shown : shownParameters)
        if ((changes & changeBit (shown.parameter)) != 0)
            showParameter (shown.parameter);
    showAnalysisState();
}

void GlossolariaAudioProcessorEditor::showParameter (const veldrin::Parameter* parameter)
{
    for (const auto& shown : shownParameters)
        if (shown.parameter == parameter)
            (this->*shown.show) (*parameter);
}

void GlossolariaAudioProcessorEditor::showPitch (const veldrin::Parameter& parameter)
{
    // Without dontSendNotification the rounded text would come back through labelTextChanged and
    // be stored: 220.456 shows as 220.46 and would then become the pitch. The resolution label
    // follows the same rule.
    pitchLbl->setText (juce::String (parameter.getValue(), 2), juce::dontSendNotification);
}

void GlossolariaAudioProcessorEditor::showResolution (const veldrin::Parameter& parameter)
{
    resolutionLbl->setText (juce::String (parameter.getValue(), 2), juce::dontSendNotification);
}

void GlossolariaAudioProcessorEditor::showPath (const veldrin::Parameter& parameter)
{
    // Only the file name is shown, while the parameter keeps the full path.
    sampleLbl->setText (juce::File (utf8Text (parameter.getDisplayText())).getFileName(), juce::dontSendNotification);
}

void GlossolariaAudioProcessorEditor::showReverse (const veldrin::Parameter& parameter)
{
    // A notification here would count as a click and make buttonClicked write the parameter again.
    reverseBtn->setToggleState (parameter.getValue() != 0.0, juce::dontSendNotification);
}

// This reaches the LED directly, without the relay, so it has to be called on the message thread.
void GlossolariaAudioProcessorEditor::analysisEnded()
{
    showAnalysisState();
}

void GlossolariaAudioProcessorEditor::showAnalysisState()
{
    ledBtn->setToggleState (instrument.soundMatchesSettings(), juce::dontSendNotification);
}

void GlossolariaAudioProcessorEditor::chooseFile()
{
    const juce::File start (SampleChoice::samplePath (*parameters));
    // launchAsync returns at once, so the chooser is kept as a member; a local one would be
    // destroyed while its dialog is still open.
    chooser = std::make_unique<juce::FileChooser> ("Please select the sample file you want to load...", start,
                                                   instrument.getFormatManager().getWildcardForAllFormats(), true);
    chooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [safeThis = juce::Component::SafePointer<GlossolariaAudioProcessorEditor> (this)] (const juce::FileChooser& chosen)
        {
            // The dialog can outlast the editor, in which case the safe pointer has become null
            // and the choice is dropped.
            if (safeThis == nullptr)
                return;
            // Some hosts leave the chooser's pixels over the editor until it is drawn again.
            safeThis->repaint();
            safeThis->loadSampleFile (chosen.getResult());
        });
}

void GlossolariaAudioProcessorEditor::loadSampleFile (const juce::File& file)
{
    // A cancelled dialog yields an empty file, which ends here with the old sample still chosen.
    if (! file.existsAsFile())
        return;
    sampleLbl->setText (file.getFileName(), juce::dontSendNotification);
    // The choice is stored before the pitch job starts, so the estimate is applied on top of the
    // new sample and not the previous one.
    sampleChoice.selectSample (file);

    auto reader = SampleFile::open (instrument.getFormatManager(), file);
    // A file no reader can open stays selected but gets no estimate, so the tuning does not
    // change. Otherwise the job takes ownership of the reader.
    if (reader != nullptr)
        pitchJob.start (std::move (reader));
}

// Without a pitch, Pitch and Resolution stay as they were: a guess would mistune every note.
void GlossolariaAudioProcessorEditor::pitchEstimated (double pitch)
{
    // Written as a negated comparison so that NaN counts as no pitch, along with zero and negative
    // values; "pitch <= 0.0" would let NaN through to tuneTo.
    if (! (pitch > 0.0))
    {
        // The warning is skipped where there is no screen to show it on; the settings are left
        // alone either way.
        if (WindowSupport::hasScreen())
            juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Ooops...",
                                                         sampleLbl->getText() + ": no pitch found from " + pitchRangeText()
                                                             + ". Pitch and Resolution stay as they were; set Pitch by hand.");
        return;
    }
    sampleChoice.tuneTo (pitch);
}
