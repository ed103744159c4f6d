/*
 * Keeps a run's title, status and flags under a lock and lets a timer turn them into a window. The
 * reporting methods change that state, and timerCallback() copies it on the message thread, then
 * opens, updates or closes the window. A report therefore shows at the next tick, and a run that
 * ends before the first tick never shows.
 */
#include "ProgressWindow.h"
#include "WindowSupport.h"

namespace
{
constexpr int refreshMilliseconds = 100;
} // namespace

ProgressWindow::~ProgressWindow()
{
    stopTimer();
    closeWindow();
}

void ProgressWindow::started (const juce::String& title)
{
    const juce::ScopedLock sl (lock);
    windowTitle = title;
    status.clear();
    running = true;
    startTimer (refreshMilliseconds);
}

void ProgressWindow::setStatus (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    status = text;
}

void ProgressWindow::setAsking (bool isAsking)
{
    const juce::ScopedLock sl (lock);
    asking = isAsking;
}

void ProgressWindow::finished()
{
    const juce::ScopedLock sl (lock);
    running = false;
}

void ProgressWindow::timerCallback()
{
    juce::String title, text;
    bool showWindow;
    {
        // The lock covers just the copy, so a reporting thread does not wait while a window is
        // built.
        const juce::ScopedLock sl (lock);
        title = windowTitle;
        text = status;
        showWindow = running && ! asking;
        // Stopped under the lock, so a run that starts meanwhile restarts the timer after this.
        if (! running)
            stopTimer();
    }

    if (! showWindow)
    {
        closeWindow();
        return;
    }

    if (window == nullptr)
        openWindow (title);
    if (window != nullptr)
        window->setMessage (text);
}

void ProgressWindow::openWindow (const juce::String& title)
{
    if (! WindowSupport::hasScreen())
        return;
    window.reset (
        juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));
    // The window has no buttons, so Escape would otherwise end its modal state during the run.
    window->setEscapeKeyCancels (false);
    window->enterModalState();
}

void ProgressWindow::closeWindow()
{
    if (window == nullptr)
        return;
    window->exitModalState (0);
    window.reset();
}
