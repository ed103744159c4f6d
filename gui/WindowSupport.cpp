#include "WindowSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_WINDOWS
#define NOMINMAX
#include <windows.h>
#endif

namespace
{
#if JUCE_WINDOWS
// Asked once per process: a session that makes one window makes them all.
bool desktopTakesWindows()
{
    static const bool takesWindows = []
    {
        auto* probe = CreateWindowExW (0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        if (probe == nullptr)
            return false;
        DestroyWindow (probe);
        return true;
    }();
    return takesWindows;
}
#else
bool desktopTakesWindows()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
#endif
} // namespace

bool WindowSupport::canShowWindows()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr && desktopTakesWindows();
}

// JUCE places every window relative to a screen and has none when the display could not be opened.
bool WindowSupport::hasScreen()
{
    return canShowWindows() && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
