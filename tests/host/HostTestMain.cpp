#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Hosting classes need JUCE's message manager on the main thread, as in a host. On Linux JUCE's LV2
// host also lists the plug-ins in ~/.lv2, where an installed copy of ours would shadow the build's:
// the tests run with an empty home of their own.
int main (int argc, char** argv)
{
#if JUCE_LINUX
    char home[] = "/tmp/glossolaria-host-home-XXXXXX";
    const bool ownHome = mkdtemp (home) != nullptr;
    if (ownHome)
        setenv ("HOME", home, 1);
#endif
    int failed = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        failed = RUN_ALL_TESTS();
    }
#if JUCE_LINUX
    if (ownHome)
        juce::File (home).deleteRecursively();
#endif
    return failed;
}
