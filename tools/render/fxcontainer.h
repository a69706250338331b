#pragma once
// Reading the "CcnK" containers of program and bank files: four-letter tags, big-endian header
// fields, and the framework's version marker in front of a chunk.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rzrender {

// Chunks the framework writes begin with "tffp" and a 4-byte chunk version.
constexpr char kVersionMarkerTag[] = "tffp";
constexpr std::size_t kVersionMarkerBytes = 8;

// True when the four bytes at `offset` spell `tag`; the caller has checked they are there.
inline bool tagAt(const std::uint8_t* bytes, std::size_t offset, const char* tag) {
    return std::memcmp(bytes + offset, tag, 4) == 0;
}

inline std::uint32_t bigEndianAt(const std::uint8_t* bytes, std::size_t offset) {
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
           std::uint32_t(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

}  // namespace rzrender
