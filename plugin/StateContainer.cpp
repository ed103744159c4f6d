#include "StateContainer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
std::uint32_t bigEndian32 (const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*> (at);
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

std::uint64_t littleEndian (const char* at, int bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*> (at);
    std::uint64_t value = 0;
    for (int i = bytes; --i >= 0;)
        value = (value << 8) | b[i];
    return value;
}

constexpr std::uint32_t fourCharacters (const char (&text)[5])
{
    return (std::uint32_t ((unsigned char) text[0]) << 24) | (std::uint32_t ((unsigned char) text[1]) << 16)
        | (std::uint32_t ((unsigned char) text[2]) << 8) | (unsigned char) text[3];
}
} // namespace

std::optional<StateContainer::Range> StateContainer::find (const char* data, size_t size)
{
    if (data == nullptr || size < 4)
        return std::nullopt;
    const auto magic = bigEndian32 (data);
    if (magic == fourCharacters ("VstW"))
        return inVstW (data, size);
    if (magic == fourCharacters ("CcnK"))
        return inBank (data, size);
    if (magic == fourCharacters ("VST3"))
        return inPreset (data, size);
    return std::nullopt;
}

// 'VstW', the header's length after this word, version, bypass; then the bank.
std::optional<StateContainer::Range> StateContainer::inVstW (const char* data, size_t size)
{
    if (size < 8)
        return std::nullopt;
    const auto headerLength = std::uint64_t (bigEndian32 (data + 4)) + 8;
    if (headerLength > size)
        return std::nullopt;
    return shifted (inBank (data + headerLength, size - headerLength), headerLength);
}

// The bank record: seven words ('CcnK', size, 'FBCh', version, ID, version, programs), 128
// reserved bytes, then the chunk's size and the chunk. Read by offsets: a damaged header length
// can put the record at any address.
std::optional<StateContainer::Range> StateContainer::inBank (const char* data, size_t size)
{
    const size_t chunkSizeAt = 156, chunkStart = 160;
    if (size < chunkStart)
        return std::nullopt;
    const auto chunkSize = bigEndian32 (data + chunkSizeAt);
    return Range { chunkStart, std::min<size_t> (size - chunkStart, chunkSize) };
}

// 'VST3', version, class ID, then at byte 40 the offset of the chunk list: 'List', the number of
// entries, and per entry its four-character ID, offset and size (64 bits each, little-endian).
std::optional<StateContainer::Range> StateContainer::inPreset (const char* data, size_t size)
{
    if (size < 48)
        return std::nullopt;
    const auto listOffset = littleEndian (data + 40, 4);
    if (listOffset + 8 > size || std::memcmp (data + listOffset, "List", 4) != 0)
        return std::nullopt;
    const auto entries = littleEndian (data + listOffset + 4, 4);
    for (std::uint64_t i = 0; i < entries; ++i)
    {
        const auto entry = listOffset + 8 + 20 * i;
        if (entry + 20 > size)
            return std::nullopt;
        if (std::memcmp (data + entry, "Comp", 4) != 0)
            continue;
        const auto chunkOffset = littleEndian (data + entry + 4, 8);
        const auto chunkSize = littleEndian (data + entry + 12, 8);
        if (chunkOffset > size || chunkSize > size - chunkOffset)
            return std::nullopt;
        return shifted (inVstW (data + chunkOffset, chunkSize), chunkOffset);
    }
    return std::nullopt;
}

std::optional<StateContainer::Range> StateContainer::shifted (std::optional<Range> range, size_t offset)
{
    if (range)
        range->offset += offset;
    return range;
}
