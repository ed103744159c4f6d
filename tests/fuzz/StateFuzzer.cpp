// Saved states come from project files that users share: any bytes must be refused or read
// into values inside the parameters' ranges, and what was read must write back stably.
#include "FuzzedParameters.h"

#include "plugin/ParameterState.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
const juce::String tag ("Glossolaria");

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The parameter set runs a dispatcher thread: one set for the whole run, reset before each input.
    static FuzzedParameters parameters;
    static const juce::MemoryBlock defaults = ParameterState::write (parameters, tag);
    ParameterState::read (parameters, tag, defaults.getData(), (int) defaults.getSize());

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;
    const bool accepted = ParameterState::read (parameters, tag, data, (int) size);
    if (! parameters.valuesInRange())
        fail ("a restored value lies outside its parameter's range");
    if (! accepted)
        return 0;

    // What was read must survive a save and a restore unchanged.
    const auto saved = ParameterState::write (parameters, tag);
    if (! ParameterState::read (parameters, tag, saved.getData(), (int) saved.getSize()))
        fail ("a state written by the reader's own values was refused");
    if (ParameterState::write (parameters, tag) != saved)
        fail ("a written state did not read back to the same values");
    return 0;
}
