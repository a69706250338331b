#pragma once
// One short MIDI channel message at a frame of the block that plays it.

#include <cstddef>
#include <cstdint>

namespace rzstandalone {

struct MidiMessage {
    std::uint32_t frame = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

// A channel message from raw bytes: a status byte 0x80..0xEF and its data bytes (one for program
// change and channel pressure, two for the rest). False for anything else: system messages,
// running status, data bytes with the top bit set.
inline bool channelMessageOf(const std::uint8_t* bytes, std::size_t size, std::uint32_t frame, MidiMessage& out) {
    constexpr std::uint8_t kFirstChannelStatus = 0x80, kFirstSystemStatus = 0xF0, kDataMask = 0x80;
    if (size < 1 || bytes[0] < kFirstChannelStatus || bytes[0] >= kFirstSystemStatus) return false;
    const int kind = bytes[0] >> 4;
    const std::size_t dataBytes = kind == 0xC || kind == 0xD ? 1 : 2;
    if (size < 1 + dataBytes) return false;
    for (std::size_t i = 1; i <= dataBytes; ++i)
        if (bytes[i] & kDataMask) return false;
    out = {frame, bytes[0], bytes[1], dataBytes == 2 ? bytes[2] : std::uint8_t(0)};
    return true;
}

}  // namespace rzstandalone
