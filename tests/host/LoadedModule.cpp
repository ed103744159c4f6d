/*
 * Walks the ELF objects loaded in this process to find the address range of one object's code, as
 * begin and an exclusive end.
 */
#include "LoadedModule.h"

#include <link.h>

LoadedModule LoadedModule::find (const std::string& pathPart)
{
    struct Search
    {
        const std::string& part;
        LoadedModule found;
    } search { pathPart, {} };

    // A non-zero return ends the walk, so the first match wins; a matching object without an
    // executable segment lets it go on.
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            auto& state = *static_cast<Search*> (data);
            if (info->dlpi_name == nullptr || std::string (info->dlpi_name).find (state.part) == std::string::npos)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                {
                    // Segment addresses are relative to the object's load address: 0x1000 in an
                    // object loaded at 0x70000000 begins at 0x70001000.
                    state.found.begin = info->dlpi_addr + segment.p_vaddr;
                    state.found.end = state.found.begin + segment.p_memsz;
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.found;
}
