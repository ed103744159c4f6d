#pragma once

#include <juce_core/juce_core.h>

/** Progress of the long steps on stderr: a bar redrawn in place on a terminal, a few plain lines
    otherwise (logs, pipes), nothing at all when quiet. One step runs at a time. */
class ConsoleProgress
{
public:
    enum class Style
    {
        quiet,
        lines,
        bar
    };

    /** Quiet when asked, a bar when stderr is a terminal, lines otherwise. */
    static Style styleFor (bool quiet);

    explicit ConsoleProgress (Style style);

    /** A step begins. */
    void begin (const juce::String& step);

    /** The running step is this far (0 to 1), doing what detail says. */
    void update (double fraction, const juce::String& detail = {});

    /** The running step has ended. */
    void end();

private:
    void draw();

    Style style;
    juce::String step, detail;
    int shown = -1; // the percentage (bar) or quarter (lines) shown last
    double fraction = 0.0;
};
