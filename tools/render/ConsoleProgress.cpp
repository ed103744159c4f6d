/*
 * Reports one step at a time on the error stream, as a bar redrawn in place, as separate lines or
 * not at all. begin resets the state that update and end work on, and shown remembers the last
 * level drawn, so frequent updates print only on a visible change.
 */
#include "ConsoleProgress.h"

#include <iostream>
#include <unistd.h>

namespace
{
constexpr int barWidth = 30;
}

ConsoleProgress::Style ConsoleProgress::styleFor (bool quiet)
{
    if (quiet)
        return Style::quiet;
    // The bar needs a terminal that obeys carriage returns; redirected output gets lines.
    return isatty (STDERR_FILENO) ? Style::bar : Style::lines;
}

ConsoleProgress::ConsoleProgress (Style chosen) : style (chosen)
{
}

void ConsoleProgress::begin (const juce::String& newStep)
{
    step = newStep;
    detail = {};
    fraction = 0.0;
    shown = -1;
    draw();
}

void ConsoleProgress::update (double newFraction, const juce::String& newDetail)
{
    // An empty detail keeps the previous one.
    const bool detailChanged = newDetail.isNotEmpty() && newDetail != detail;
    fraction = juce::jlimit (0.0, 1.0, newFraction);
    if (newDetail.isNotEmpty())
        detail = newDetail;
    // Bars advance by whole percents and lines by quarters: 0.6 is level 60 or level 2.
    const int level = style == Style::bar ? static_cast<int> (fraction * 100.0) : static_cast<int> (fraction * 4.0);
    if (level != shown || detailChanged)
        draw();
}

void ConsoleProgress::end()
{
    if (style == Style::lines)
        std::cerr << step << ": done" << std::endl;
    if (style != Style::bar)
        return;
    fraction = 1.0;
    detail = "done";
    draw();
    std::cerr << std::endl;
}

void ConsoleProgress::draw()
{
    if (style == Style::quiet)
        return;
    const int percent = static_cast<int> (fraction * 100.0);
    if (style == Style::lines)
    {
        shown = static_cast<int> (fraction * 4.0);
        std::cerr << step << ": " << (juce::String (percent) + "% " + detail).trimEnd() << std::endl;
        return;
    }
    shown = percent;
    // Rounds down, so the bar is full only at 1.0.
    const int filled = static_cast<int> (fraction * barWidth);
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString (".", barWidth - filled);
    // Trailing spaces wipe what a longer previous line left behind.
    std::cerr << "\r" << step << " [" << bar << "] " << juce::String (percent).paddedLeft (' ', 3) << "% " << detail.paddedRight (' ', 24)
              << std::flush;
}
