#include "RenderToolRun.h"

#include <cstdlib>
#include <sys/wait.h>

namespace
{
juce::String quoted (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}
} // namespace

RenderToolRun RenderToolRun::start (const juce::StringArray& args, const juce::File& folder)
{
    const auto out = folder.getChildFile ("..").getNonexistentChildFile ("stdout", ".txt");
    const auto err = folder.getChildFile ("..").getNonexistentChildFile ("stderr", ".txt");
    juce::String command = "cd " + quoted (folder.getFullPathName()) + " && " + quoted (GLOSSOLARIA_RENDER_TOOL);
    for (const auto& arg : args)
        command << " " << quoted (arg);
    command << " > " << quoted (out.getFullPathName()) << " 2> " << quoted (err.getFullPathName()) << " < /dev/null";

    RenderToolRun run;
    const int raw = std::system (command.toRawUTF8());
    run.status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -1;
    run.out = out.loadFileAsString();
    run.err = err.loadFileAsString();
    out.deleteFile();
    err.deleteFile();
    return run;
}
