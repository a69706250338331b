/*
 * Reads an fxp program image through IPlug's Fx header reader and accepts only chunk programs of
 * the known format version. It then copies out the four-byte unique ID, the name and the chunk
 * bytes. stateStreamOf turns that chunk into a state stream by appending zero bytes.
 */
#include "render/programfile.h"

#include <algorithm>

#include "IPlug/IPlugFxFormat.h"

namespace rzrender {

namespace {

using namespace iplug::fxformat;

constexpr std::size_t kBypassFlagBytes = 4;

}  // namespace

bool readProgramFile(const std::uint8_t* bytes, std::size_t size, ProgramFile& out, std::string& error) {
    FxHeader header;
    // The reader takes an int size, so larger images are passed as INT32_MAX.
    const FxHeaderStatus status = ReadFxHeader(bytes, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)), header);
    if (status == FxHeaderStatus::kNotAContainer) {
        error = "not a program file (no \"CcnK\" header)";
        return false;
    }
    // The kind is checked before the cut-short statuses, so a truncated file of the wrong kind is
    // reported as the wrong kind.
    if (header.kind == kProgramParamsMagic) {
        error =
            "the program file stores plain parameter values; only program files that store a chunk "
            "(\"FPCh\") can be applied";
        return false;
    }
    if (header.kind != kProgramChunkMagic) {
        error = "not a program file (a bank file, perhaps?)";
        return false;
    }
    if (status == FxHeaderStatus::kHeaderCutShort) {
        error = "the program file is cut short inside its header";
        return false;
    }
    if (header.formatVersion != kProgramFormatVersion) {
        error = "unknown program file version " + std::to_string(header.formatVersion);
        return false;
    }
    if (status == FxHeaderStatus::kPayloadCutShort) {
        error = "the program file is cut short: its chunk needs " + std::to_string(header.payloadSize) + " bytes, " +
                std::to_string(size - kProgramPayloadOffset) + " are there";
        return false;
    }
    // Most significant byte first: uniqueID 0x41424344 gives bytes 0x41, 0x42, 0x43, 0x44.
    for (int i = 0; i < 4; ++i) out.identifier[i] = static_cast<std::uint8_t>(header.uniqueID >> (24 - 8 * i));
    out.name = header.name;
    out.chunk.assign(bytes + header.chunkStart, bytes + header.chunkEnd);
    return true;
}

std::vector<char> stateStreamOf(const ProgramFile& program) {
    std::vector<char> stream(program.chunk.begin(), program.chunk.end());
    // kBypassFlagBytes zero bytes follow the chunk.
    stream.insert(stream.end(), kBypassFlagBytes, 0);
    return stream;
}

}  // namespace rzrender
