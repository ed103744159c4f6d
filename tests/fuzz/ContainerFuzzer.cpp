// What a VST3 host hands back comes from project files that users share: the state found in any
// bytes must lie inside them, and the state reader must then refuse it or read it into values
// inside the parameters' ranges, as the plug-in does after JUCE's wrapper found it.
#include "FuzzedParameters.h"

#include "plugin/ParameterState.h"
#include "plugin/StateContainer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "container fuzzer: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The parameter set runs a dispatcher thread: one set for the whole run.
    static FuzzedParameters parameters;

    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto state = StateContainer::find (bytes, size);
    if (! state)
        return 0;
    if (state->offset > size || state->size > size - state->offset)
        fail ("the state found lies outside the data");
    if (state->size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    ParameterState::read (parameters, "Glossolaria", bytes + state->offset, (int) state->size);
    if (! parameters.valuesInRange())
        fail ("a restored value lies outside its parameter's range");
    return 0;
}
