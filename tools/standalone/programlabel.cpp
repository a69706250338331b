#include "standalone/programlabel.h"

#include <cstdint>
#include <cstring>

namespace rzstandalone {

namespace {

constexpr char kStateTag[] = "RZ_1.0.0";
constexpr std::size_t kTagBytes = sizeof kStateTag - 1;
constexpr std::size_t kIndexOffset = kTagBytes;
constexpr std::size_t kNameLengthOffset = kIndexOffset + 4;
constexpr std::size_t kNameOffset = kNameLengthOffset + 4;
constexpr char kHiddenCharacter = '?';
constexpr const char* kInstrumentName = "RZ";

std::int32_t littleEndianAt(const std::vector<char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return static_cast<std::int32_t>(value);
}

}  // namespace

bool programLabelOf(const std::vector<char>& state, ProgramLabel& label) {
    if (state.size() < kNameOffset || std::memcmp(state.data(), kStateTag, kTagBytes) != 0) return false;
    const std::int32_t length = littleEndianAt(state, kNameLengthOffset);
    if (length < 0 || static_cast<std::size_t>(length) > state.size() - kNameOffset) return false;
    label.index = littleEndianAt(state, kIndexOffset);
    label.name.assign(state.data() + kNameOffset, static_cast<std::size_t>(length));
    for (char& c : label.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = kHiddenCharacter;
    return true;
}

std::string windowTitleOf(const ProgramLabel& label, unsigned long long xruns) {
    std::string title = label.name.empty() ? kInstrumentName : label.name + " - " + kInstrumentName;
    if (xruns > 0) title += " (" + std::to_string(xruns) + (xruns == 1 ? " xrun)" : " xruns)");
    return title;
}

}  // namespace rzstandalone
