#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Components need JUCE's message manager; no test here may open a window, so no display either.
int main (int argc, char** argv)
{
    unsetenv ("DISPLAY");
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
