// Where the VST3 component finds the state in the container a host hands back, built with
// AddressSanitizer and UndefinedBehaviorSanitizer: project files can hold any bytes.
#include "plugin/StateContainer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace
{
const std::string state = "state blob";

std::string bigEndian (std::initializer_list<std::uint32_t> words)
{
    std::string out;
    for (auto word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out += (char) (word >> shift);
    return out;
}

std::string littleEndian (std::uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += (char) (value >> (8 * i));
    return out;
}

// 'CcnK', size, 'FBCh', version, ID, version, programs, 128 reserved bytes, chunk size, chunk.
std::string bank (const std::string& chunk, std::uint32_t chunkSize)
{
    return bigEndian ({ 0x43636e4b, (std::uint32_t) chunk.size() + 152, 0x46424368, 2, 0x51767478, 0x10002, 0 }) + std::string (128, '\0')
        + bigEndian ({ chunkSize }) + chunk;
}

// 'VstW', the header's length after this word, version 1, no bypass, then padding and the bank.
std::string vstW (const std::string& bankRecord, int padding = 0)
{
    return bigEndian ({ 0x56737457, 8u + (std::uint32_t) padding, 1, 0 }) + std::string ((size_t) padding, '\0') + bankRecord;
}

// 'VST3', version, class ID; the chunk list at byte 40: 'List', one entry 'Comp' with offset and size.
std::string preset (const std::string& component, int padding = 0)
{
    const std::uint64_t componentAt = 48 + (std::uint64_t) padding;
    const std::uint64_t listAt = componentAt + component.size();
    return "VST3" + littleEndian (1, 4) + std::string (32, '0') + littleEndian (listAt, 8) + std::string ((size_t) padding, '\0')
        + component + "List" + littleEndian (1, 4) + "Comp" + littleEndian (componentAt, 8) + littleEndian (component.size(), 8);
}

struct FoundCase
{
    const char* name;
    std::string data;
    size_t offset;
    size_t size;
};

void expectFound (const FoundCase& c)
{
    SCOPED_TRACE (c.name);
    const auto found = StateContainer::find (c.data.data(), c.data.size());
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->offset, c.offset);
    EXPECT_EQ (found->size, c.size);
}
} // namespace

// A damaged header length, or a preset's chunk offset, can put the bank at any offset.
TEST (StateContainer, FindsTheStateWhereverTheBankLies)
{
    const FoundCase cases[] = {
        { "as the wrapper writes it", vstW (bank (state, (std::uint32_t) state.size())), 176, state.size() },
        { "bank at an odd offset", vstW (bank (state, (std::uint32_t) state.size()), 1), 177, state.size() },
        { "bank at offset 18", vstW (bank (state, (std::uint32_t) state.size()), 2), 178, state.size() },
        { "bare bank", bank (state, (std::uint32_t) state.size()), 160, state.size() },
        { "chunk size beyond the data", vstW (bank (state, 1000)), 176, state.size() },
        { "preset", preset (vstW (bank (state, (std::uint32_t) state.size()))), 224, state.size() },
        { "preset with its component at an odd offset", preset (vstW (bank (state, (std::uint32_t) state.size()), 3), 1), 228,
          state.size() },
    };
    for (const auto& c : cases)
        expectFound (c);
}

TEST (StateContainer, DamagedContainersHoldNoState)
{
    const auto whole = vstW (bank (state, (std::uint32_t) state.size()));
    const std::pair<const char*, std::string> cases[] = {
        { "foreign", "VC2!" + state },
        { "header length beyond the data", bigEndian ({ 0x56737457, 0x7ffffff0, 1, 0 }) + std::string (40, '\0') },
        { "cut inside the bank header", whole.substr (0, 100) },
        { "bank alone, cut", bigEndian ({ 0x43636e4b, 0x100 }) + std::string (12, '\0') },
        { "preset whose chunk list lies outside", "VST3" + std::string (36, '\0') + littleEndian (0x7ffffff0, 4) + std::string (4, '\0') },
        { "preset whose component lies outside",
          []
          {
              auto data = preset (vstW (bank (state, (std::uint32_t) state.size())));
              data.replace (data.size() - 16, 8, littleEndian (0xfffffffffffffff0ull, 8));
              return data;
          }() },
    };
    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (StateContainer::find (data.data(), data.size()).has_value());
    }
}

// Every cut of a container, as a host that saved only part of a project hands it back.
TEST (StateContainer, EveryCutStaysInsideTheData)
{
    for (const auto& whole :
         { vstW (bank (state, (std::uint32_t) state.size()), 1), preset (vstW (bank (state, (std::uint32_t) state.size()))) })
        for (size_t size = 0; size <= whole.size(); ++size)
        {
            const std::string cut = whole.substr (0, size);
            if (const auto found = StateContainer::find (cut.data(), cut.size()))
            {
                EXPECT_LE (found->offset, size);
                EXPECT_LE (found->size, size - found->offset);
            }
        }
}
