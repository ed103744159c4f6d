/*
 * Runs the render tool through the shell, waits for it, and returns its exit status with the text
 * it printed. Both public starters end in startWith(), and differ there by an optional launcher
 * placed in front of the tool.
 */
#include "RenderToolRun.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Root reads and enters everything unless its processes lose the capabilities that override permissions.
const juce::String withoutOverride ("setpriv --bounding-set -dac_override,-dac_read_search");

juce::String quoted (const juce::String& text)
{
    // A quote inside the text closes the string, adds an escaped quote and reopens it: it's
    // becomes 'it'\''s'.
    return "'" + text.replace ("'", "'\\''") + "'";
}
} // namespace

RenderToolRun RenderToolRun::start (const juce::StringArray& args, const juce::File& folder)
{
    return startWith ({}, args, folder);
}

std::optional<RenderToolRun> RenderToolRun::startBoundByPermissions (const juce::StringArray& args, const juce::File& folder)
{
    if (geteuid() != 0)
        return start (args, folder);
    if (std::system ((withoutOverride + " true > /dev/null 2>&1").toRawUTF8()) != 0)
        return std::nullopt;
    return startWith (withoutOverride + " ", args, folder);
}

RenderToolRun RenderToolRun::startWith (const juce::String& launcher, const juce::StringArray& args, const juce::File& folder)
{
    // Captured output goes beside the folder, not into it, so that tests listing the folder's
    // files do not see it.
    const auto out = folder.getChildFile ("..").getNonexistentChildFile ("stdout", ".txt");
    const auto err = folder.getChildFile ("..").getNonexistentChildFile ("stderr", ".txt");
    juce::String command = "cd " + quoted (folder.getFullPathName()) + " && " + launcher + quoted (GLOSSOLARIA_RENDER_TOOL);
    for (const auto& arg : args)
        command << " " << quoted (arg);
    command << " > " << quoted (out.getFullPathName()) << " 2> " << quoted (err.getFullPathName()) << " < /dev/null";

    RenderToolRun run;
    const int raw = std::system (command.toRawUTF8());
    // -1 means that the shell did not exit normally.
    run.status = WIFEXITED (raw) ? WEXITSTATUS (raw) : -1;
    run.out = out.loadFileAsString();
    run.err = err.loadFileAsString();
    out.deleteFile();
    err.deleteFile();
    return run;
}
