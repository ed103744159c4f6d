#pragma once

#include <string>
#include <vector>

// Where the build puts the plug-in's binaries. On Windows one DLL is the VST 2 and the VST 3
// plug-in at once, and the VST 3 bundle holds a copy of it.
namespace pluginfiles
{
inline const std::string artefacts = GLOSSOLARIA_ARTEFACTS;

#if defined(_WIN64)
inline const std::string vst3Architecture = "x86_64-win";
#elif defined(_WIN32)
inline const std::string vst3Architecture = "x86-win";
#else
inline const std::string vst3Architecture = "x86_64-linux";
#endif

#ifdef _WIN32
inline const std::string vst2Binary = artefacts + "/Glossolaria.dll";
inline const std::string vst3Bundle = artefacts + "/Glossolaria.vst3";
inline const std::string vst3Binary = vst3Bundle + "/Contents/" + vst3Architecture + "/Glossolaria.vst3";
/** Every file a VST 3 host may load as the plug-in: on Windows the bare DLL serves too. */
inline const std::vector<std::string> vst3Binaries = { vst3Binary, vst2Binary };
#else
inline const std::string vst2Binary = artefacts + "/VST/Glossolaria.so";
inline const std::string vst3Bundle = artefacts + "/VST3/Glossolaria.vst3";
inline const std::string vst3Binary = vst3Bundle + "/Contents/" + vst3Architecture + "/Glossolaria.so";
inline const std::vector<std::string> vst3Binaries = { vst3Binary };
#endif
} // namespace pluginfiles
