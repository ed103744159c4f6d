#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vst3abi
{
class IPluginFactory;
} // namespace vst3abi

/** Reads a VST3 module's factory directly, the way a host scans it, and makes its classes' instances. */
class Vst3Factory
{
public:
    struct ClassInfo
    {
        std::array<std::uint8_t, 16> classId;
        std::string category;
        std::string name;
    };

    /** Opens a VST3 module binary; throws std::runtime_error on failure. */
    explicit Vst3Factory (const std::string& binary);
    ~Vst3Factory();
    Vst3Factory (const Vst3Factory&) = delete;
    Vst3Factory& operator= (const Vst3Factory&) = delete;

    /** A new instance of the class, as the interface with that ID (in the platform's byte order),
        which the caller releases; nullptr if the factory makes none. */
    void* createInstance (const std::array<std::uint8_t, 16>& classId, const std::array<std::uint8_t, 16>& interfaceId);

    std::string vendor;
    std::string url;
    std::string email;
    std::int32_t flags = 0;
    std::vector<ClassInfo> classes;

private:
    void* module = nullptr;
    vst3abi::IPluginFactory* factory = nullptr;
};
