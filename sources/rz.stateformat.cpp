/*
 * Checks whether a byte range holds a whole state and where its parts lie, without copying
 * anything. A tagged state has the magic tag, a 4-byte program index, a 4-byte name length and the
 * name bytes, followed by kValuesBytes of values; an untagged state is the values alone.
 */
#include "rz.stateformat.h"

namespace rzstate {
namespace {

// The 64-bit count keeps pos + count from overflowing for any int position and name length.
bool Available(int size, int pos, int64_t count) { return pos >= 0 && count >= 0 && pos + count <= size; }

}  // namespace

bool isNewVersion_1_0_0(const uint8_t* bytes, int size, int pos) {
    return Available(size, pos, kTagBytes) && std::memcmp(bytes + pos, versionMagic, kTagBytes) == 0;
}

StateCheck ReadStateLayout(const uint8_t* bytes, int size, int pos, StateLayout& out) {
    out = StateLayout{};
    out.valuesStart = pos;
    if (isNewVersion_1_0_0(bytes, size, pos)) {
        const int header = pos + kTagBytes;
        if (!Available(size, header, 8)) return StateCheck::kCutShort;
        out.tagged = true;
        std::memcpy(&out.program, bytes + header, sizeof out.program);
        std::memcpy(&out.nameLength, bytes + header + 4, sizeof out.nameLength);
        // Rejected before the bounds check, which would otherwise accept a backward length.
        if (out.nameLength < 0) return StateCheck::kNegativeNameLength;
        if (!Available(size, header + 8, out.nameLength)) return StateCheck::kCutShort;
        out.name = reinterpret_cast<const char*>(bytes + header + 8);
        out.valuesStart = header + 8 + out.nameLength;
    }
    if (!Available(size, out.valuesStart, kValuesBytes)) return StateCheck::kCutShort;
    out.end = out.valuesStart + kValuesBytes;
    return StateCheck::kComplete;
}

}  // namespace rzstate
