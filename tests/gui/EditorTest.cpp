/*
 * Drives the plug-in's editor as a user and a host would, and checks what it shows and stores. The
 * fixture joins a real processor to an editor; tests click, type or set parameters, then pump
 * messages until the change has come back to labels, knobs and LED. Expected changes are polled
 * for, while the absence of a change is checked after a fixed time of pumping. Children are
 * reached by position, so the table, the enum and the editor's construction order must agree. The
 * teardown test works without the fixture and runs audio and automation threads against editors
 * that open and close.
 */
#include "MessagePump.h"
#include "GlossolariaResources.h"
#include "gui/GlossolariaAudioProcessorEditor.h"
#include "parameters/Parameter.h"
#include "plugin/GlossolariaAudioProcessor.h"

#include "tests/synthesis/TestPartials.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace
{
// The children in construction order: index, component name, bounds.
struct Child
{
    int index;
    // Not unique: both knobs share a name, and so do children 4 and 7. Look children up by index.
    const char* name;
    juce::Rectangle<int> bounds;
};
// Rows must stay in index order, because checkSnapshot picks the knobs' bounds with the enum
// below.
const Child children[] = {
    { 0, "knob", { 60, 129, 64, 64 } },           { 1, "knob", { 176, 129, 64, 64 } },       { 2, "sampleLbl", { 24, 45, 176, 20 } },
    { 3, "selectBtn", { 194, 41, 88, 30 } },      { 4, "analyzeBtn", { 105, 230, 92, 48 } }, { 5, "pitchLbl", { 57, 192, 70, 24 } },
    { 6, "resolutionLbl", { 173, 192, 70, 24 } }, { 7, "analyzeBtn", { 128, 155, 44, 32 } }, { 8, "ledBtn", { 240, 240, 24, 24 } },
    { 9, "reverseBtn", { 23, 238, 88, 30 } },
};
enum ChildIndex
{
    pitchKnob,
    resolutionKnob,
    sampleLbl,
    selectBtn,
    analyzeBtn,
    pitchLbl,
    resolutionLbl,
    copyPitchBtn,
    ledBtn,
    reverseBtn
};

// Shared by the tests and not emptied between them, so a test that needs a file writes it anew.
const juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("glossolaria-gui-tests");

// One second of a tone with harmonics of amplitude 0.4, 0.2 and 0.1.
juce::File writeTone (const juce::String& name, double frequency)
{
    scratch.createDirectory();
    const auto file = scratch.getChildFile (name);
    // Without this, the stream would append to the file an earlier test left.
    file.deleteFile();
    juce::AudioBuffer<float> tone (1, 44100);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        // A frequency of 0 keeps w at 0, which gives a constant level of 0.4 + 0.2 + 0.1 = 0.7: a
        // sound without a pitch.
        const double w = juce::MathConstants<double>::twoPi * frequency * i / 44100.0;
        tone.setSample (0, i, (float) (0.4 * std::cos (w) + 0.2 * std::cos (2.0 * w) + 0.1 * std::cos (3.0 * w)));
    }
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    // The writer now owns the stream. It is destroyed on return, which completes the file before
    // the caller opens it.
    stream.release();
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return file;
}

class EditorTest : public ::testing::Test
{
protected:
    // The reference lasts only until openEditor replaces the editor. The typed helpers below cast
    // by reference, so a child of another type throws and fails the test.
    juce::Component& child (int index) const { return *editor->getChildComponent (index); }
    juce::Label& label (int index) const { return dynamic_cast<juce::Label&> (child (index)); }
    juce::Button& button (int index) const { return dynamic_cast<juce::Button&> (child (index)); }
    veldrin::ImageKnob& knob (int index) const { return dynamic_cast<veldrin::ImageKnob&> (child (index)); }
    veldrin::Parameter& parameter (const char* name) { return *processor.getParameterSet().get (name); }
    bool ledLit() const { return button (ledBtn).getToggleState(); }

    void openEditor()
    {
        // The old editor has to go first: createEditorIfNeeded returns an editor that is still
        // open, and the second reset would then delete the very object it was given.
        editor.reset();
        editor.reset (dynamic_cast<GlossolariaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void SetUp() override { openEditor(); }

    // Declared before the editor, so it is destroyed after it. An editor must not outlive its
    // processor.
    GlossolariaAudioProcessor processor;
    std::unique_ptr<GlossolariaAudioProcessorEditor> editor;
};

// The editor's look at a knob: the background with the knob's frame over it.
juce::Image expectedKnob (const juce::Rectangle<int>& bounds, int frame)
{
    const auto background = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::large_knob_png, BinaryData::large_knob_pngSize);
    juce::Image expected (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (expected);
    g.fillAll (juce::Colour (0xffbdbdbd));
    // Shifted so that the knob's corner lands on the origin: for bounds at (60, 129) the
    // background is drawn at (-60, -129).
    g.drawImageAt (background, -bounds.getX(), -bounds.getY());
    // Frames lie below one another, 64 pixels high: frame 67 starts at row 4288.
    g.drawImageAt (strip.getClippedImage ({ 0, 64 * frame, 64, 64 }), 0, 0);
    return expected;
}

// Walks the first image's size, so both must be equally large. The callers' images are 64 by 64.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// Truncates rather than rounds: 0.5 gives frame 67, 0.999 gives 133, and only 1.0 reaches the last
// frame, 134. Values outside 0 to 1 stay on the end frames.
int frameFor (double scaled)
{
    return (int) (134.0 * juce::jlimit (0.0, 1.0, scaled));
}

// Saves the editor as a PNG in the build folder and checks its size and both knobs' pictures.
void checkSnapshot (GlossolariaAudioProcessorEditor& editor, GlossolariaAudioProcessor& processor, const char* fileName)
{
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto file = juce::File (GLOSSOLARIA_SNAPSHOT_DIR).getChildFile (fileName);
    // A picture from an earlier run would otherwise stay in front of the new one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));
    EXPECT_EQ (snapshot.getWidth(), 300);
    EXPECT_EQ (snapshot.getHeight(), 300);

    const auto& parameters = processor.getParameterSet();
    // In the order of parameters 0 and 1, since the loop uses one index for both.
    const juce::Rectangle<int> knobs[] = { children[pitchKnob].bounds, children[resolutionKnob].bounds };
    for (size_t i = 0; i < 2; ++i)
    {
        const int frame = frameFor (parameters.get (i)->getScaledValue());
        EXPECT_EQ (differingPixels (snapshot.getClippedImage (knobs[i]), expectedKnob (knobs[i], frame)), 0)
            << fileName << ": knob " << i << " should show frame " << frame;
    }
}
} // namespace

TEST_F (EditorTest, BuildsItsTenChildrenInOrderWithTheirNamesAndBounds)
{
    EXPECT_EQ (editor->getWidth(), 300);
    EXPECT_EQ (editor->getHeight(), 300);
    ASSERT_EQ (editor->getNumChildComponents(), 10);
    // Names and bounds are compared at the position each row gives, so a child that moves in the
    // order fails even if it looks the same.
    for (const auto& c : children)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (child (c.index).getName(), c.name);
        EXPECT_EQ (child (c.index).getBounds(), c.bounds);
    }
    EXPECT_EQ (label (pitchLbl).getText(), "440.00");
    EXPECT_EQ (label (resolutionLbl).getText(), "40.00");
    EXPECT_EQ (label (sampleLbl).getText(), "");
    EXPECT_FALSE (ledLit());
}

TEST_F (EditorTest, CopyPitchSetsResolutionToFourFifthsOfThePitch)
{
    // From the default pitch of 440, 0.8 * 440 = 352. The label starts at 40.00, so the wait
    // cannot end before the click has worked.
    button (copyPitchBtn).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return label (resolutionLbl).getText() == "352.00"; })) << label (resolutionLbl).getText();
    EXPECT_DOUBLE_EQ (parameter ("Frequency Resolution").getValue(), 352.0);
}

TEST_F (EditorTest, TypedValuesAreClampedToTheRangeAndReadBack)
{
    struct Case
    {
        int label;
        const char* typed;
        const char* parameter;
        double stored;
        const char* shown;
    };
    // The ranges show at 10000, 30 and 50, where values beyond them are held. Typed numbers pass
    // through a float, so 261.6 is stored as the float nearest to it and the exact comparison
    // needs the same cast. In "312abc" the leading number counts, and the space before -5 is
    // skipped.
    for (const auto& c : { Case { pitchLbl, "20000", "Sample Pitch", 10000.0, "10000.00" },
                           Case { resolutionLbl, "20", "Frequency Resolution", 30.0, "30.00" },
                           Case { pitchLbl, "261.6", "Sample Pitch", (double) 261.6f, "261.60" },
                           Case { resolutionLbl, "312abc", "Frequency Resolution", 312.0, "312.00" },
                           Case { pitchLbl, " -5", "Sample Pitch", 50.0, "50.00" } })
    {
        SCOPED_TRACE (c.typed);
        // A label notifies only when its text changes. Emptying it silently makes the typed text a
        // change whatever was shown before.
        label (c.label).setText ("", juce::dontSendNotification);
        // Synchronous, so the parameter can be checked on the next line. The label's formatted
        // text comes back through messages and has to be waited for.
        label (c.label).setText (c.typed, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (parameter (c.parameter).getValue(), c.stored);
        EXPECT_TRUE (pumpUntil ([&] { return label (c.label).getText() == c.shown; })) << label (c.label).getText();
    }
}

// Text that does not start with a number is no value: the label shows the stored value again.
TEST_F (EditorTest, TextWithoutALeadingNumberKeepsTheValue)
{
    // "nan" and "inf" matter because common number parsers accept them, and "e5" is an exponent
    // without digits before it.
    for (const char* typed : { "abc", "", "   ", "-", ".", "x12", "e5", "nan", "inf" })
        for (const auto& [index, name, shown] :
             { std::tuple { pitchLbl, "Sample Pitch", "440.00" }, std::tuple { resolutionLbl, "Frequency Resolution", "40.00" } })
        {
            SCOPED_TRACE (std::string (name) + ": \"" + typed + "\"");
            const double before = parameter (name).getValue();
            label (index).setText (typed, juce::sendNotificationSync);
            // No change is expected, so there is nothing to wait for: this gives a wrong update
            // time to arrive.
            pumpFor (20);
            EXPECT_EQ (parameter (name).getValue(), before);
            EXPECT_EQ (label (index).getText(), juce::String (shown));
        }
}

TEST_F (EditorTest, AutomatedReverseFlipsThePadAndTurnsTheLedOff)
{
    processor.installPartials ({ testpartials::steadyPartial (440.0, 0.5, 0.0, 0.5, 0.01) });
    // Reopened so that the new editor takes its LED from the partials just installed, which match
    // the default settings.
    openEditor();
    ASSERT_TRUE (ledLit());
    // Set through the processor's own parameter list, as a host does. Position 3 is Reverse.
    processor.getParameters()[3]->setValue (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return button (reverseBtn).getToggleState(); }));
    // Checked without more pumping: the LED must be off by the time the pad has turned.
    EXPECT_FALSE (ledLit());
}

TEST_F (EditorTest, ReverseClickRequestsTheParameter)
{
    button (reverseBtn).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return parameter ("Reverse").getValue() == 1.0; }));
    EXPECT_TRUE (button (reverseBtn).getToggleState());
}

TEST_F (EditorTest, OverlappingClickGoesToReverse)
{
    // A hidden component is never found by position, so the lookup would return null.
    editor->setVisible (true);
    // The Analyze button starts at x = 105 and Reverse ends before 23 + 88 = 111, so they share
    // columns 105 to 110. Rows 238 and 267 are the first and last that Reverse covers. The later
    // child lies in front.
    for (int x = 105; x <= 110; ++x)
        for (int y : { 238, 250, 267 })
            EXPECT_EQ (editor->getComponentAt (x, y), &child (reverseBtn)) << x << ", " << y;
}

struct UnpitchedCase
{
    const char* name;
    // A function, so that the file is written when the test runs and not when the cases are
    // registered.
    std::function<juce::File()> file;
};

// GoogleTest finds this by argument type and prints the name instead of the object's bytes.
void PrintTo (const UnpitchedCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditorUnpitchedSample : public EditorTest, public ::testing::WithParamInterface<UnpitchedCase>
{
};

// A chosen file without a pitch, because it holds none or is no audio: its path is stored and shown,
// and Pitch and Resolution stay as they were, so that the analysed sound no longer matches.
TEST_P (EditorUnpitchedSample, StoresItsPathAndKeepsPitchAndResolution)
{
    processor.installPartials ({ testpartials::steadyPartial (440.0, 0.5, 0.0, 0.5, 0.01) });
    openEditor();
    // Values away from the defaults, so that a reset to 440 and 40 would be noticed as well as an
    // estimate.
    processor.getParameterSet().set ("Sample Pitch", 330.0, nullptr);
    processor.getParameterSet().set ("Frequency Resolution", 264.0, nullptr);
    const auto file = GetParam().file();

    editor->loadSampleFile (file);
    // The pitch must not change, so no event marks the end: the time has to be long enough for an
    // estimate to arrive.
    pumpFor (1000);
    EXPECT_EQ (label (sampleLbl).getText(), file.getFileName());
    EXPECT_EQ (juce::String::fromUTF8 (parameter ("Last Sample Path").getDisplayText().c_str()), file.getFullPathName());
    EXPECT_DOUBLE_EQ (parameter ("Sample Pitch").getValue(), 330.0);
    EXPECT_DOUBLE_EQ (parameter ("Frequency Resolution").getValue(), 264.0);
    EXPECT_FALSE (ledLit()) << "the sound is not that of the chosen file";
}

INSTANTIATE_TEST_SUITE_P (Files, EditorUnpitchedSample,
                          ::testing::Values (UnpitchedCase { "silence", [] { return writeTone ("constant.wav", 0.0); } },
                                             UnpitchedCase { "notAudio",
                                                             []
                                                             {
                                                                 // This case does not go through writeTone, so it
                                                                 // makes the folder itself.
                                                                 scratch.createDirectory();
                                                                 const auto file = scratch.getChildFile ("not audio.wav");
                                                                 file.replaceWithText ("this is not a sound");
                                                                 return file;
                                                             } }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Counts the editor's requests to redraw all of itself.
struct WholeRepaints : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override { }
    // Called when the whole component is to be redrawn. Returning true lets the repaint go on as
    // without a cache.
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    // Partial redraws pass through uncounted, so a label or knob that updates cannot satisfy the
    // test.
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override { }
    int count = 0;
};

// The chooser is the desktop's own dialog program, here a stand-in that answers at once.
TEST_F (EditorTest, EditorRedrawsItselfWhenTheChooserCloses)
{
    const auto tone = writeTone ("tone 220.wav", 220.0);
    const auto programs = scratch.getChildFile ("chooser");
    programs.createDirectory();
    const auto chooser = programs.getChildFile ("zenity");
    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (programs.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // The first answer is a cancelled dialog, which leaves the label empty; the second prints a
    // path, as a dialog does for a chosen file. Both must end in a redraw.
    for (const auto& [answer, chosen] : { std::pair { "exit 1", "" }, std::pair { "echo \"$CHOICE\"", "tone 220.wav" } })
    {
        SCOPED_TRACE (answer);
        // Written without a byte order mark and with plain newlines, because the system runs a
        // script only if its first bytes are "#!".
        ASSERT_TRUE (chooser.replaceWithText (juce::String ("#!/bin/sh\n") + answer + "\n", false, false, "\n"));
        ASSERT_TRUE (chooser.setExecutePermission (true));
        // Handed over in the environment, so the space in the file name needs no quoting inside
        // the script.
        setenv ("CHOICE", tone.getFullPathName().toRawUTF8(), 1);
        openEditor();
        // Repaints of a hidden component are dropped before they reach the counter.
        editor->setVisible (true);
        // The editor takes ownership, so the pointer is good only until the next openEditor.
        auto* repaints = new WholeRepaints();
        editor->setCachedComponentImage (repaints);
        // Installing the cache asks for a repaint itself, which must not count.
        repaints->count = 0;

        button (selectBtn).triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return repaints->count > 0; })) << "the editor was not redrawn";
        EXPECT_EQ (label (sampleLbl).getText(), juce::String (chosen));
    }
    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

TEST_F (EditorTest, ChosenFileSetsPitchAndResolutionFromItsEstimate)
{
    const auto file = writeTone ("tone 220.wav", 220.0);
    editor->loadSampleFile (file);
    ASSERT_TRUE (pumpUntil ([&] { return parameter ("Sample Pitch").getValue() != 440.0; }));
    EXPECT_NEAR (parameter ("Sample Pitch").getValue(), 220.0, 2.0);
    ASSERT_TRUE (pumpUntil ([&] { return parameter ("Frequency Resolution").getValue() != 40.0; }));
    // Compared with the estimate as stored, not with 176, because the estimate may be off by up to
    // 2 Hz.
    EXPECT_DOUBLE_EQ (parameter ("Frequency Resolution").getValue(), 0.8 * parameter ("Sample Pitch").getValue());
    EXPECT_EQ (label (sampleLbl).getText(), "tone 220.wav");
}

TEST_F (EditorTest, LedFollowsAnalysisAndParameterChangesAndSnapshotsShowTheKnobs)
{
    checkSnapshot (*editor, processor, "editor-default.png");

    // Chosen as a user chooses it, so that the snapshot shows the sample's name as well.
    editor->loadSampleFile (writeTone ("tone 330.wav", 330.0));
    // The estimate must have set the resolution before the click. If it came later, it would
    // change a setting the LED depends on.
    ASSERT_TRUE (pumpUntil ([&] { return label (resolutionLbl).getText() != "40.00"; }));
    auto& parameters = processor.getParameterSet();

    button (analyzeBtn).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ledLit(); }));
    EXPECT_TRUE (processor.hasPartials());
    checkSnapshot (*editor, processor, "editor-analysed.png");

    // Far from the 264 or so that the estimate gave, so the analysed sound no longer matches.
    parameters.set ("Frequency Resolution", 200.0, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ! ledLit(); }));
}

// The LED tells whether the sound was analysed with the current resolution, sample file and
// Reverse setting. A new pitch is heard from the next note without an analysis.
TEST_F (EditorTest, LedShowsWhetherTheSoundMatchesTheSettingsAnAnalysisNeeds)
{
    const auto file = writeTone ("tone 330.wav", 330.0);
    const auto path = file.getFullPathName().toStdString();
    // No file is written here: only the path has to differ.
    const std::string otherPath = scratch.getChildFile ("other.wav").getFullPathName().toStdString();
    auto& parameters = processor.getParameterSet();
    // Set directly instead of through loadSampleFile, so no estimate changes the pitch and
    // resolution given below.
    parameters.setData ("Last Sample Path", path.data(), path.size(), nullptr);
    parameters.set ("Sample Pitch", 330.0, nullptr);
    parameters.set ("Frequency Resolution", 264.0, nullptr);
    button (analyzeBtn).triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ledLit(); }));

    const auto shows = [&] (int index, const char* text) { return pumpUntil ([&] { return label (index).getText() == text; }); };
    // Used after the label or pad has shown a change. The extra pumping lets a late LED update
    // arrive, so a state that holds only for a moment does not pass.
    const auto changeStaysShown = [&] (bool lit)
    {
        pumpFor (100);
        return ledLit() == lit;
    };

    // The pitch stays at 300 from here on, so each later return of the light also shows that pitch
    // is left out of the comparison.
    parameters.set ("Sample Pitch", 300.0, nullptr);
    ASSERT_TRUE (shows (pitchLbl, "300.00"));
    EXPECT_TRUE (changeStaysShown (true)) << "a new pitch needs no analysis";

    parameters.set ("Frequency Resolution", 200.0, nullptr);
    ASSERT_TRUE (shows (resolutionLbl, "200.00"));
    EXPECT_TRUE (changeStaysShown (false)) << "a new resolution needs an analysis";
    // The light returns without a new analysis: the LED compares settings with those of the
    // analysed sound and does not merely note that something changed.
    parameters.set ("Frequency Resolution", 264.0, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ledLit(); })) << "the analysed resolution is back";

    parameters.set ("Reverse", 1.0, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return button (reverseBtn).getToggleState(); }));
    EXPECT_TRUE (changeStaysShown (false)) << "Reverse needs an analysis";
    parameters.set ("Reverse", 0.0, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ledLit(); })) << "the analysed direction is back";

    parameters.setData ("Last Sample Path", otherPath.data(), otherPath.size(), nullptr);
    ASSERT_TRUE (shows (sampleLbl, "other.wav"));
    EXPECT_TRUE (changeStaysShown (false)) << "another sample needs an analysis";
    parameters.setData ("Last Sample Path", path.data(), path.size(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return ledLit(); })) << "the analysed sample is back";

    openEditor();
    // Checked without pumping, so the editor must work out the state while it is built.
    EXPECT_TRUE (ledLit()) << "a new editor shows the same";
    parameters.set ("Frequency Resolution", 200.0, nullptr);
    // Waiting for the LED to go off first keeps the last wait from passing on the old light.
    ASSERT_TRUE (pumpUntil ([&] { return ! ledLit(); }));
    button (analyzeBtn).triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return ledLit(); })) << "analysed again with the new resolution";
}

// Notifications in flight must never reach an editor or knob that is being destroyed: each one that
// goes leaves no observer behind, and the next one shows the values the parameters hold.
TEST (EditorTeardown, OpeningAndClosingWhileEveryParameterIsAutomatedLeavesNoObserverBehind)
{
    GlossolariaAudioProcessor processor;
    auto& parameters = processor.getParameterSet();
    std::vector<size_t> observers;
    // Counted before an editor exists, so observers that belong to the processor are part of the
    // baseline and need not be zero.
    for (size_t index = 0; index < parameters.size(); ++index)
        observers.push_back (parameters.get (index)->getNumObservers());
    processor.prepareToPlay (44100.0, 64);
    std::atomic<bool> running { true };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            while (running)
            {
                processor.processBlock (buffer, midi);
                std::this_thread::yield();
            }
        });
    std::thread automation (
        [&]
        {
            // A fixed seed repeats the sequence of values, though not how the threads interleave.
            juce::Random random (7);
            while (running)
                for (auto* p : processor.getParameters())
                    p->setValue (random.nextFloat());
        });

    for (int round = 0; round < 60; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        // Pumps for 0, 1 or 2 in turn, so editors close with notifications undelivered, partly
        // delivered or just handled.
        pumpFor (round % 3);
    }
    // Both threads must have ended before the resources are released and before the counts and the
    // pitch are read, or these could still change.
    running = false;
    audio.join();
    automation.join();
    processor.releaseResources();

    for (size_t index = 0; index < parameters.size(); ++index)
        EXPECT_EQ (parameters.get (index)->getNumObservers(), observers[index]) << parameters.get (index)->getName();
    // Opened after the automation has stopped, so the pitch read below is final and the label has
    // one value to settle on.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    const auto pitch = juce::String (parameters.get ("Sample Pitch")->getValue(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return dynamic_cast<juce::Label&> (*editor->getChildComponent (pitchLbl)).getText() == pitch; }))
        << "the last editor shows the pitch the automation left, " << pitch;
}
