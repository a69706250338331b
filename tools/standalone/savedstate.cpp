#include "standalone/savedstate.h"

#include <cstdint>
#include <cstring>

namespace rzstandalone {

namespace {

// The header: these eight bytes, then the format as a little-endian uint32. Each part follows as
// its size (little-endian uint32) and its bytes, the bank first. A plain state starts with the
// plug-in's own tag, never with these bytes.
constexpr char kMagic[] = "rz-state";
constexpr std::size_t kMagicBytes = sizeof kMagic - 1;
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kFieldBytes = 4;

void putField(std::vector<char>& bytes, std::uint32_t value) {
    for (std::size_t i = 0; i < kFieldBytes; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

void putPart(std::vector<char>& bytes, const std::vector<char>& part) {
    putField(bytes, static_cast<std::uint32_t>(part.size()));
    bytes.insert(bytes.end(), part.begin(), part.end());
}

// Reads a field at `pos` and moves past it; false when the bytes end first.
bool takeField(const std::vector<char>& bytes, std::size_t& pos, std::uint32_t& value) {
    if (bytes.size() - pos < kFieldBytes) return false;
    value = 0;
    for (std::size_t i = 0; i < kFieldBytes; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    pos += kFieldBytes;
    return true;
}

bool takePart(const std::vector<char>& bytes, std::size_t& pos, std::vector<char>& part) {
    std::uint32_t size = 0;
    if (!takeField(bytes, pos, size) || bytes.size() - pos < size) return false;
    part.assign(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + size));
    pos += size;
    return true;
}

}  // namespace

std::vector<char> encodeSavedState(const SavedState& saved) {
    std::vector<char> bytes(kMagic, kMagic + kMagicBytes);
    putField(bytes, kFormat);
    putPart(bytes, saved.bank);
    putPart(bytes, saved.state);
    return bytes;
}

bool decodeSavedState(const std::vector<char>& bytes, SavedState& saved) {
    saved = SavedState{};
    if (bytes.size() < kMagicBytes || std::memcmp(bytes.data(), kMagic, kMagicBytes) != 0) {
        saved.state = bytes;
        return true;
    }
    std::size_t pos = kMagicBytes;
    std::uint32_t format = 0;
    if (!takeField(bytes, pos, format) || format != kFormat) return false;
    return takePart(bytes, pos, saved.bank) && takePart(bytes, pos, saved.state) && pos == bytes.size();
}

}  // namespace rzstandalone
