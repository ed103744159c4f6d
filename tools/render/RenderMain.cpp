// Plays a sample through the instrument from the command line, headless, and writes the result.
// glossolaria-render --help lists the options.
#include "RenderOptions.h"
#include "RenderSession.h"

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "glossolaria-render: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = RenderOptions::parse (args);
    if (const auto* error = std::get_if<juce::String> (&parsed))
        return fail (*error);
    const auto& options = std::get<RenderOptions> (parsed);
    if (options.help)
    {
        std::cout << RenderOptions::helpText();
        return 0;
    }

    try
    {
        RenderSession session (options);
        if (const auto failure = session.run())
            return fail (*failure);
        return 0;
    }
    catch (const std::bad_alloc&)
    {
        return fail ("not enough memory for this render");
    }
}
