#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Components need JUCE's message manager; no test here may open a window, so no display either. JUCE
// tries display :0 when none is set, where a parallel test's virtual display may come and go, so it
// first meets one that cannot exist and stays without; then our own code sees no display set.
int main (int argc, char** argv)
{
    setenv ("DISPLAY", ":65535", 1);
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Desktop::getInstance().getDisplays();
    unsetenv ("DISPLAY");
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
