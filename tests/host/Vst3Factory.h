#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/** Reads a VST3 module's factory directly, the way a host scans it. */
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

    std::string vendor;
    std::string url;
    std::string email;
    std::int32_t flags = 0;
    std::vector<ClassInfo> classes;

private:
    void* module = nullptr;
};
