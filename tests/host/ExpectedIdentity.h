#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// What a host must see of the plug-in's identity. The class IDs are "VS" and the kind
// ('T' component, 'E' controller), the VST2 ID 'Qvtx', then "glossolar" (nine bytes). On Windows
// a class ID is a COM GUID: its first three fields (4, 2 and 2 bytes) are stored little-endian.
#ifdef _WIN32
inline const std::string componentClassId = "51545356747667786C6F73736F6C6172";
inline const std::string controllerClassId = "51455356747667786C6F73736F6C6172";
#else
inline const std::string componentClassId = "56535451767478676C6F73736F6C6172";
inline const std::string controllerClassId = "56534551767478676C6F73736F6C6172";
#endif
constexpr std::uint32_t pluginCode = ('Q' << 24) | ('v' << 16) | ('t' << 8) | 'x';

inline std::string hexOf (const std::uint8_t* bytes, std::size_t size)
{
    std::string result;
    char text[3];
    for (std::size_t i = 0; i < size; ++i)
    {
        std::snprintf (text, sizeof (text), "%02X", bytes[i]);
        result += text;
    }
    return result;
}
