/*
 * Checks that a knob bound to a parameter draws the right strip frame, sends user changes to the
 * parameter and copes with a name that does not exist. Values go in through the parameter set or
 * the knob, and messages are pumped until the other side has followed. The pictures are compared
 * pixel by pixel with the strip.
 */
#include "MessagePump.h"
#include "gui/CreateResourceCache.h"
#include "gui/ImageKnobLarge.h"
#include "parameters/FrequencyParameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Records notifications, as the editor's value label would.
struct CountingObserver : veldrin::ParameterObserver
{
    bool isRealtimePriority() const override { return false; }
    void onParameterUpdated (const veldrin::Parameter*) override { ++calls; }
    // Atomic, so the test can read it while a notification arrives on another thread.
    std::atomic<int> calls { 0 };
};

class ImageKnobTest : public ::testing::Test
{
protected:
    ImageKnobTest() { parameters.enableDirectDispatch(); }

    // What the knob draws: the strip's frame, on a transparent ground.
    juce::Image frame (int index) const { return cache->get ("large_knob")->normal.getClippedImage ({ 0, 64 * index, 64, 64 }); }

    // The order of these members matters: the parameter is added to the set, and the knob is built
    // last from the set and the cache. Destruction runs backwards, so the knob goes first.
    veldrin::ConcurrentParameterSet parameters;
    veldrin::Parameter* pitch = parameters.add (new veldrin::FrequencyParameter ("Sample Pitch", 50.0, 10000.0, 440.0));
    std::unique_ptr<veldrin::ResourceCache> cache { createResourceCache() };
    veldrin::ImageKnobLarge knob { &parameters, "Sample Pitch", cache.get() };
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (ImageKnobTest, ShowsTheFrameOfTheScaledValueTruncatedAndClampedToTheStrip)
{
    knob.setBounds (0, 0, 64, 64);
    struct Case
    {
        double value;
        int frame;
    };
    const double below = -0.5, above = 1.5; // from values outside the parameter's range
    // 134 * 0.999 is 133.87 and truncates to 133. The two values out of range come last, in this
    // order, so that each has to move the knob: from 134 to 0 and back.
    for (const auto& c :
         { Case { 0.0, 0 }, Case { 0.5, 67 }, Case { 0.999, 133 }, Case { 1.0, 134 }, Case { below, 0 }, Case { above, 134 } })
    {
        SCOPED_TRACE (c.value);
        parameters.setScaled (pitch, c.value, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return knob.getFrameIndex() == c.frame; })) << knob.getFrameIndex();
        EXPECT_TRUE (samePixels (knob.createComponentSnapshot (knob.getLocalBounds()), frame (c.frame)));
    }
}

TEST_F (ImageKnobTest, UserChangeRequestsTheScaledValueWithTheKnobAsSender)
{
    CountingObserver label;
    pitch->addObserver (&label);
    knob.setValue (1.0, juce::sendNotificationSync);
    EXPECT_NEAR (pitch->getValue(), 10000.0, 1.0e-6);
    ASSERT_TRUE (pumpUntil ([&] { return label.calls > 0; }));
    // Leaves time for the knob's own change to come back to it, which must not move it off 1.0.
    pumpFor (50);
    EXPECT_EQ (knob.getValue(), 1.0);
    // The observer lives on the stack and must be removed before the parameter can call it again.
    pitch->removeObserver (&label);
}

TEST_F (ImageKnobTest, BindingToAnUnknownNameLogsAndRegistersNothing)
{
    struct Capture : juce::Logger
    {
        // Appends, so a second message would break the exact comparison at the end.
        void logMessage (const juce::String& message) override { text += message; }
        juce::String text;
    } log;
    juce::Logger::setCurrentLogger (&log);
    const auto observers = pitch->getNumObservers();
    {
        veldrin::ImageKnobLarge unbound (&parameters, "No Such Parameter", cache.get());
        EXPECT_EQ (unbound.getParameter(), nullptr);
        EXPECT_EQ (pitch->getNumObservers(), observers);
    }
    // The logger is a local object and JUCE keeps only a pointer to it, so it is taken out before
    // it goes.
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (log.text, "Could not bind component to parameter: No Such Parameter");
}
