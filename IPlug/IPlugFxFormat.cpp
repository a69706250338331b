/*
 * Parses FXP and FXB headers and bank-chunk records from a byte buffer, bounding each read by a
 * caller-given end. ReadFxHeader checks the container magic, takes the header length from the kind
 * field, reads the shared fields and then either the program name or the bank's current program.
 * For chunk kinds it continues into ReadChunkPayload, which locates the payload and skips the
 * version marker when one is present. ReadBankRecord reads one record of a bank chunk per call and
 * leaves the state's length to its caller.
 */
#include "IPlugFxFormat.h"

#include <cstring>

namespace iplug {
namespace fxformat {
namespace {

// The kind field is the last field read before the kind is known, so a shorter buffer is never
// treated as a container.
constexpr int kKindFieldEnd = kKindOffset + 4;

// The sum is done in 64 bits, so a huge count cannot overflow it; e.g. end 100 and pos 60 accept
// count 40 but reject 41.
bool Available(int end, int pos, int64_t count) { return pos >= 0 && count >= 0 && pos + count <= end; }

int32_t BigEndianField(const uint8_t* bytes, int pos) {
    uint32_t value = 0;
    // Only these four bytes are bounded here; each caller reads fields that its own size check
    // already covers, and a failed read would give 0.
    ReadBigEndian(bytes, pos + 4, pos, value);
    return static_cast<int32_t>(value);
}

// Bytes a header of this kind takes before its payload, floats or records.
int HeaderBytes(uint32_t kind) {
    switch (kind) {
        case kProgramChunkMagic:
            return kProgramPayloadOffset;
        case kProgramParamsMagic:
            return kProgramValuesOffset;
        case kBankChunkMagic:
            return kBankPayloadOffset;
        case kBankParamsMagic:
            return kBankRecordsOffset;
        default:
            return 0;
    }
}

FxHeaderStatus ReadChunkPayload(const uint8_t* bytes, int size, int payloadSizeOffset, FxHeader& out) {
    out.payloadOffset = payloadSizeOffset + 4;
    // A declared size with its top bit set becomes a count of at least 2^31, which Available
    // always rejects for an int-sized buffer.
    out.payloadSize = static_cast<uint32_t>(BigEndianField(bytes, payloadSizeOffset));
    if (!Available(size, out.payloadOffset, out.payloadSize)) return FxHeaderStatus::kPayloadCutShort;
    out.chunkEnd = out.payloadOffset + static_cast<int>(out.payloadSize);
    // The marker is looked for only when the payload is at least as long as the marker.
    const bool marked = out.payloadSize >= kVersionMarkerBytes &&
                        std::memcmp(bytes + out.payloadOffset, kVersionMarkerTag, kVersionMarkerTagBytes) == 0;
    out.chunkStart = out.payloadOffset + (marked ? kVersionMarkerBytes : 0);
    return FxHeaderStatus::kOk;
}

}  // namespace

bool ReadBigEndian(const uint8_t* bytes, int end, int pos, uint32_t& value) {
    if (!Available(end, pos, 4)) return false;
    value = uint32_t(bytes[pos]) << 24 | uint32_t(bytes[pos + 1]) << 16 | uint32_t(bytes[pos + 2]) << 8 |
            uint32_t(bytes[pos + 3]);
    return true;
}

FxHeaderStatus ReadFxHeader(const uint8_t* bytes, int size, FxHeader& out) {
    out = FxHeader{};
    uint32_t magic = 0;
    if (!ReadBigEndian(bytes, size, 0, magic) || magic != kContainerMagic || size < kKindFieldEnd)
        return FxHeaderStatus::kNotAContainer;
    out.kind = static_cast<uint32_t>(BigEndianField(bytes, kKindOffset));
    const int headerBytes = HeaderBytes(out.kind);
    if (headerBytes == 0) return FxHeaderStatus::kUnknownKind;
    if (size < headerBytes) return FxHeaderStatus::kHeaderCutShort;
    out.formatVersion = BigEndianField(bytes, kFormatVersionOffset);
    out.uniqueID = BigEndianField(bytes, kUniqueIDOffset);
    out.count = BigEndianField(bytes, kCountOffset);
    // Unknown kinds were rejected above, so the default branch takes exactly the two bank kinds.
    switch (out.kind) {
        case kProgramChunkMagic:
        case kProgramParamsMagic:
            std::memcpy(out.name, bytes + kProgramNameOffset, kProgramNameBytes);
            out.valuesOffset = kProgramValuesOffset;
            return out.kind == kProgramChunkMagic ? ReadChunkPayload(bytes, size, kProgramPayloadSizeOffset, out)
                                                  : FxHeaderStatus::kOk;
        default:
            out.currentProgram = BigEndianField(bytes, kBankCurrentProgramOffset);
            out.valuesOffset = kBankRecordsOffset;
            return out.kind == kBankChunkMagic ? ReadChunkPayload(bytes, size, kBankPayloadSizeOffset, out)
                                               : FxHeaderStatus::kOk;
    }
}

bool ReadBankRecord(const uint8_t* bytes, int end, int pos, BankRecord& out) {
    int32_t length = 0;
    if (!Available(end, pos, 4)) return false;
    std::memcpy(&length, bytes + pos, sizeof length);  // little-endian, as every chunk field
    pos += 4;
    // A negative length means an empty name, and only the flag byte is left to check.
    if (length < 0) length = 0;
    // The extra byte is the flag that follows the name.
    if (!Available(end, pos, int64_t{length} + 1)) return false;
    out.name = reinterpret_cast<const char*>(bytes + pos);
    // Example: length 300 with no zero byte gives nameLength 255; length 10 holding "Pad" and
    // zeros gives 3.
    out.nameLength =
        static_cast<int>(strnlen(out.name, length < kMaxProgramNameLength ? length : kMaxProgramNameLength));
    pos += length;
    out.initialized = bytes[pos] == 1;
    out.stateStart = pos + 1;
    return true;
}

}  // namespace fxformat
}  // namespace iplug
