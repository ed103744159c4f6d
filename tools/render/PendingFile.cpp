/*
 * Output goes to a hidden temporary file that replaces the destination only in commit(), so open()
 * has to succeed first, and an object dropped without a commit leaves the destination untouched.
 */
#include "PendingFile.h"

PendingFile::PendingFile (const juce::File& file) : destination (file)
{
}

juce::String PendingFile::open()
{
    const auto name = destination.getFullPathName();
    if (destination.isDirectory())
        return "cannot write " + name + ": it is a folder";
    if (! destination.getParentDirectory().isDirectory())
        return "cannot write " + name + ": the folder " + destination.getParentDirectory().getFullPathName() + " does not exist";

    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (stream->failedToOpen())
    {
        const auto reason = stream->getStatus().getErrorMessage();
        stream.reset();
        return "cannot write " + name + ": " + reason;
    }
    return {};
}

juce::String PendingFile::commit()
{
    // A null stream here means a caller took it over; then only the move is left to do.
    if (stream != nullptr)
    {
        // Buffered bytes may fail only when flushed, so the status is read after the flush and
        // before the stream is closed.
        stream->flush();
        const bool written = stream->getStatus().wasOk();
        stream.reset();
        if (! written)
            return "cannot write " + destination.getFullPathName() + " (is the disk full?)";
    }
    if (temporary == nullptr || ! temporary->overwriteTargetFileWithTemporary())
        return "cannot move the finished file into " + destination.getFullPathName();
    return {};
}
