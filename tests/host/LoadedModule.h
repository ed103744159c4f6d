#pragma once

#include <cstdint>
#include <string>

/** The code of a shared object loaded into this process. */
struct LoadedModule
{
    /** The executable segment of the loaded object whose path contains pathPart; empty if none is loaded. */
    static LoadedModule find (const std::string& pathPart);

    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};
