#include "GlossolariaAudioProcessor.h"

/** The entry every plug-in wrapper calls to create one instance. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GlossolariaAudioProcessor();
}
