#pragma once

#include <cstddef>
#include <optional>

/** The container the VST3 component keeps the plug-in's state in, the one VST2 hosts use for a
    bank chunk, as a host hands it back: where the state lies in it. Plain C++, so that JUCE's
    VST3 wrapper and the fuzzers share it. */
class StateContainer
{
public:
    /** A part of the data: its offset and size in bytes. */
    struct Range
    {
        size_t offset = 0;
        size_t size = 0;
    };

    /** The state inside data: a 'VstW' container, a bare 'CcnK' bank, or a VST3 preset file whose
        component chunk holds a 'VstW' container. The state is cut to what data holds. Nothing
        when data is none of these or is damaged. */
    static std::optional<Range> find (const char* data, size_t size);

private:
    static std::optional<Range> inVstW (const char* data, size_t size);
    static std::optional<Range> inBank (const char* data, size_t size);
    static std::optional<Range> inPreset (const char* data, size_t size);
    static std::optional<Range> shifted (std::optional<Range> range, size_t offset);
};
