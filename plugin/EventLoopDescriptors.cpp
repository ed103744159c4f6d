// The descriptors of JUCE's event loop, for the plug-in's message thread on Linux, which sleeps on them
// (cmake/juce-patches/linux-message-thread.patch). JUCE declares them in an internal header without an
// include guard, which its VST3 wrapper includes too, so they are reached from here.
#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace juce
{
std::vector<int> eventLoopDescriptors()
{
    return LinuxEventLoopInternal::getRegisteredFds();
}
} // namespace juce
#endif
