#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** An output file written under a temporary name beside its destination and moved into place only
    when complete, so that a failed run leaves no partial file and an older file stays as it was. */
class PendingFile
{
public:
    explicit PendingFile (const juce::File& destination);

    /** Opens the temporary file; one line saying why when the destination cannot be written. */
    juce::String open();

    /** The open stream; a caller may take it over (and must close it before commit). */
    std::unique_ptr<juce::FileOutputStream> stream;

    /** Closes the stream and moves the file into place; one line saying why when that fails. */
    juce::String commit();

    const juce::File& getDestination() const noexcept { return destination; }

private:
    juce::File destination;
    std::unique_ptr<juce::TemporaryFile> temporary;
};
