#include "render/bankfile.h"

#include <algorithm>
#include <cstring>

#include "render/fxcontainer.h"

namespace rzrender {

namespace {

constexpr std::size_t kHeaderBytes = 160;
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kKindOffset = 8;
constexpr std::size_t kIdentifierOffset = 16;
constexpr std::size_t kPayloadSizeOffset = 156;
// A program's state begins with this tag, its index and its name; older states hold only values.
constexpr char kStateTag[] = "RZ_1.0.0";
constexpr std::size_t kStateTagBytes = sizeof kStateTag - 1;
// What the plug-in keeps of a program name.
constexpr std::size_t kMaxNameLength = 255;
constexpr std::uint8_t kFilledFlag = 1;

// Little-endian fields of a chunk, read in order; a read that would pass the end fails and leaves
// the position where it was.
class ChunkReader {
public:
    ChunkReader(const std::uint8_t* begin, std::size_t size) : at(begin), left(size) {}

    bool startsWith(const char* tag, std::size_t count) const {
        return count <= left && std::memcmp(at, tag, count) == 0;
    }
    bool skip(std::size_t count) {
        const std::uint8_t* ignored = nullptr;
        return take(count, ignored);
    }
    bool take(std::size_t count, const std::uint8_t*& start) {
        if (count > left) return false;
        start = at;
        at += count;
        left -= count;
        return true;
    }
    bool byte(std::uint8_t& value) {
        const std::uint8_t* start = nullptr;
        if (!take(1, start)) return false;
        value = *start;
        return true;
    }
    bool int32(std::int32_t& value) {
        std::uint64_t bits = 0;
        if (!littleEndian(4, bits)) return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    }
    bool real(double& value) {
        std::uint64_t bits = 0;
        if (!littleEndian(sizeof value, bits)) return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

private:
    bool littleEndian(std::size_t count, std::uint64_t& bits) {
        const std::uint8_t* start = nullptr;
        if (!take(count, start)) return false;
        bits = 0;
        for (std::size_t i = count; i-- > 0;) bits = bits << 8 | start[i];
        return true;
    }

    const std::uint8_t* at;
    std::size_t left;
};

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t bits, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

enum class RecordResult { Ok, CutShort, Damaged };

// A program's state: the tagged layout or the older one of values only.
RecordResult readState(ChunkReader& reader, std::array<double, kStateValues>& values) {
    if (reader.startsWith(kStateTag, kStateTagBytes)) {
        std::int32_t index = 0, nameLength = 0;
        reader.skip(kStateTagBytes);
        if (!reader.int32(index) || !reader.int32(nameLength)) return RecordResult::CutShort;
        if (nameLength < 0) return RecordResult::Damaged;
        if (!reader.skip(static_cast<std::size_t>(nameLength))) return RecordResult::CutShort;
    }
    for (double& value : values)
        if (!reader.real(value)) return RecordResult::CutShort;
    return RecordResult::Ok;
}

// One record of the bank: name, filled flag and, for a filled slot, its state. As the plug-in
// reads it, a negative name length is an empty name, the name ends at its first zero byte and only
// a flag of 1 marks a filled slot.
RecordResult readRecord(ChunkReader& reader, BankProgram& program) {
    std::int32_t nameLength = 0;
    const std::uint8_t* name = nullptr;
    std::uint8_t flag = 0;
    if (!reader.int32(nameLength)) return RecordResult::CutShort;
    const std::size_t length = static_cast<std::size_t>(std::max(nameLength, 0));
    if (!reader.take(length, name) || !reader.byte(flag)) return RecordResult::CutShort;
    const char* text = reinterpret_cast<const char*>(name);
    program.name.assign(text, strnlen(text, std::min(length, kMaxNameLength)));
    program.filled = flag == kFilledFlag;
    return program.filled ? readState(reader, program.values) : RecordResult::Ok;
}

bool readHeader(const std::uint8_t* bytes, std::size_t size, std::string& error) {
    if (size < kHeaderBytes || !tagAt(bytes, kMagicOffset, "CcnK")) {
        error = "not a bank file (no \"CcnK\" header)";
        return false;
    }
    if (tagAt(bytes, kKindOffset, "FxBk")) {
        error = "the bank stores plain parameter values; only banks that store chunks (\"FBCh\") can be read";
        return false;
    }
    if (tagAt(bytes, kKindOffset, "FPCh") || tagAt(bytes, kKindOffset, "FxCk")) {
        error = "not a bank file (a program file, perhaps?)";
        return false;
    }
    if (!tagAt(bytes, kKindOffset, "FBCh")) {
        error = "not a bank file (no \"FBCh\" bank chunk)";
        return false;
    }
    return true;
}

}  // namespace

bool readBankFile(const std::uint8_t* bytes, std::size_t size, BankFile& out, std::string& error) {
    if (!readHeader(bytes, size, error)) return false;
    const std::size_t payloadSize = bigEndianAt(bytes, kPayloadSizeOffset);
    if (payloadSize > size - kHeaderBytes) {
        error = "the bank is cut short: its chunk needs " + std::to_string(payloadSize) + " bytes, " +
                std::to_string(size - kHeaderBytes) + " are there";
        return false;
    }
    std::copy_n(bytes + kIdentifierOffset, out.identifier.size(), out.identifier.begin());
    ChunkReader reader(bytes + kHeaderBytes, payloadSize);
    if (reader.startsWith(kVersionMarkerTag, 4)) reader.skip(kVersionMarkerBytes);
    out.programs.assign(kBankPrograms, BankProgram{});
    for (int i = 0; i < kBankPrograms; ++i) {
        switch (readRecord(reader, out.programs[i])) {
            case RecordResult::Ok:
                break;
            case RecordResult::CutShort:
                error = "the bank ends early, in program " + std::to_string(i) + " of " + std::to_string(kBankPrograms);
                return false;
            case RecordResult::Damaged:
                error = "program " + std::to_string(i) + " of the bank is damaged (a negative name length)";
                return false;
        }
    }
    return true;
}

ProgramFile programOf(const BankFile& bank, int index) {
    const BankProgram& program = bank.programs[static_cast<std::size_t>(index)];
    ProgramFile file;
    file.identifier = bank.identifier;
    file.name = program.name;
    std::vector<std::uint8_t>& chunk = file.chunk;
    chunk.assign(kStateTag, kStateTag + kStateTagBytes);
    putLittleEndian(chunk, static_cast<std::uint32_t>(index), 4);
    putLittleEndian(chunk, static_cast<std::uint32_t>(program.name.size()), 4);
    chunk.insert(chunk.end(), program.name.begin(), program.name.end());
    for (double value : program.values) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof value);
        putLittleEndian(chunk, bits, sizeof value);
    }
    return file;
}

}  // namespace rzrender
