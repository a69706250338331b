#include "render/programfile.h"

#include <algorithm>
#include <cstring>

#include "render/fxcontainer.h"

namespace rzrender {

namespace {

constexpr std::size_t kHeaderBytes = 60;
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kFormatVersionOffset = 12;
constexpr std::size_t kIdentifierOffset = 16;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kNameBytes = 28;
constexpr std::size_t kChunkSizeOffset = 56;
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kBypassFlagBytes = 4;

}  // namespace

bool readProgramFile(const std::uint8_t* bytes, std::size_t size, ProgramFile& out, std::string& error) {
    if (size < kHeaderBytes || !tagAt(bytes, kMagicOffset, "CcnK")) {
        error = "not a program file (no \"CcnK\" header)";
        return false;
    }
    if (tagAt(bytes, kKindOffset, "FxCk")) {
        error =
            "the program file stores plain parameter values; only program files that store a chunk "
            "(\"FPCh\") can be applied";
        return false;
    }
    if (!tagAt(bytes, kKindOffset, "FPCh")) {
        error = "not a program file (a bank file, perhaps?)";
        return false;
    }
    if (bigEndianAt(bytes, kFormatVersionOffset) != kFormatVersion) {
        error = "unknown program file version " + std::to_string(bigEndianAt(bytes, kFormatVersionOffset));
        return false;
    }
    const std::size_t chunkSize = bigEndianAt(bytes, kChunkSizeOffset);
    if (chunkSize > size - kHeaderBytes) {
        error = "the program file is cut short: its chunk needs " + std::to_string(chunkSize) + " bytes, " +
                std::to_string(size - kHeaderBytes) + " are there";
        return false;
    }
    std::copy_n(bytes + kIdentifierOffset, 4, out.identifier.begin());
    const char* name = reinterpret_cast<const char*>(bytes + kNameOffset);
    out.name.assign(name, strnlen(name, kNameBytes));
    const std::uint8_t* chunk = bytes + kHeaderBytes;
    const std::size_t skip =
        chunkSize >= kVersionMarkerBytes && tagAt(chunk, 0, kVersionMarkerTag) ? kVersionMarkerBytes : 0;
    out.chunk.assign(chunk + skip, chunk + chunkSize);
    return true;
}

std::vector<char> stateStreamOf(const ProgramFile& program) {
    std::vector<char> stream(program.chunk.begin(), program.chunk.end());
    stream.insert(stream.end(), kBypassFlagBytes, 0);
    return stream;
}

}  // namespace rzrender
