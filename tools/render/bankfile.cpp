/*
 * Parses a chunk bank image. readHeader checks the container header and turns each wrong kind of
 * file into a readable error. readBankFile then walks the bank chunk from its start, one record
 * per slot, with readRecord moving a shared position past each record in turn. Slots are filled in
 * file order, so an error names the slot reached, and `out` keeps the slots read before it.
 * programOf works the other way and writes one slot back out as a program chunk through the state
 * writer.
 */
#include "render/bankfile.h"

#include <algorithm>
#include <cstring>

#include "IPlug/IPlugFxFormat.h"

namespace rzrender {

namespace {

using namespace iplug::fxformat;

// CutShort means the data ran out before the record did. Damaged means the state reported a
// negative name length, and readBankFile words that case differently.
enum class RecordResult { Ok, CutShort, Damaged };

// One record of the bank chunk, `bytes` .. `end`, at `pos`: name, filled flag and, for a filled
// slot, the values of its state in either layout. Moves `pos` past the record.
RecordResult readRecord(const std::uint8_t* bytes, int end, int& pos, BankProgram& program) {
    BankRecord record;
    if (!ReadBankRecord(bytes, end, pos, record)) return RecordResult::CutShort;
    program.name.assign(record.name, static_cast<std::size_t>(record.nameLength));
    program.filled = record.initialized;
    // Any state follows the record's own fields. An empty slot stores none, so `pos` stays at the
    // state's start and the next record begins there.
    pos = record.stateStart;
    if (!program.filled) return RecordResult::Ok;
    rzstate::StateLayout layout;
    switch (rzstate::ReadStateLayout(bytes, end, pos, layout)) {
        case rzstate::StateCheck::kComplete:
            break;
        case rzstate::StateCheck::kCutShort:
            return RecordResult::CutShort;
        case rzstate::StateCheck::kNegativeNameLength:
            return RecordResult::Damaged;
    }
    // Values come through the layout the state check found, so either state layout yields the same
    // kStateValues doubles.
    for (int i = 0; i < kStateValues; ++i) program.values[i] = rzstate::ValueAt(bytes, layout, i);
    pos = layout.end;
    return RecordResult::Ok;
}

bool readHeader(const std::uint8_t* bytes, std::size_t size, FxHeader& header, std::string& error) {
    // ReadFxHeader takes an int size, so an image larger than INT32_MAX is seen as INT32_MAX bytes
    // long.
    const FxHeaderStatus status = ReadFxHeader(bytes, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)), header);
    // A header too short to finish is called "not a bank" only when it already reads as a bank
    // chunk. Other kinds fall through to the kind checks below, which name them.
    if (status == FxHeaderStatus::kNotAContainer ||
        (status == FxHeaderStatus::kHeaderCutShort && header.kind == kBankChunkMagic)) {
        error = "not a bank file (no \"CcnK\" header)";
        return false;
    }
    if (header.kind == kBankParamsMagic) {
        error = "the bank stores plain parameter values; only banks that store chunks (\"FBCh\") can be read";
        return false;
    }
    if (header.kind == kProgramChunkMagic || header.kind == kProgramParamsMagic) {
        error = "not a bank file (a program file, perhaps?)";
        return false;
    }
    if (header.kind != kBankChunkMagic) {
        error = "not a bank file (no \"FBCh\" bank chunk)";
        return false;
    }
    // This is checked after the kind, so only a chunk bank is ever reported as cut short.
    if (status == FxHeaderStatus::kPayloadCutShort) {
        error = "the bank is cut short: its chunk needs " + std::to_string(header.payloadSize) + " bytes, " +
                std::to_string(size - kBankPayloadOffset) + " are there";
        return false;
    }
    return true;
}

}  // namespace

bool readBankFile(const std::uint8_t* bytes, std::size_t size, BankFile& out, std::string& error) {
    FxHeader header;
    if (!readHeader(bytes, size, header, error)) return false;
    // uniqueID is split high byte first: 0x41424344 gives identifier bytes 0x41, 0x42, 0x43, 0x44.
    for (int i = 0; i < 4; ++i) out.identifier[i] = static_cast<std::uint8_t>(header.uniqueID >> (24 - 8 * i));
    out.programs.assign(kBankPrograms, BankProgram{});
    int pos = header.chunkStart;
    for (int i = 0; i < kBankPrograms; ++i) {
        switch (readRecord(bytes, header.chunkEnd, pos, out.programs[i])) {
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
    // `index` must be below bank.programs.size(); it is used without a check.
    const BankProgram& program = bank.programs[static_cast<std::size_t>(index)];
    ProgramFile file;
    file.identifier = bank.identifier;
    file.name = program.name;
    // WriteState takes a plain array, so the values are copied out of the std::array first.
    double values[rzstate::kStateValues];
    std::copy(program.values.begin(), program.values.end(), values);
    std::vector<std::uint8_t>& chunk = file.chunk;
    // Each piece the writer emits is appended in order, so the chunk is the state byte for byte as
    // written, with `index` stored as its program number.
    rzstate::WriteState(
        [&chunk](const void* data, int size) {
            const std::uint8_t* first = static_cast<const std::uint8_t*>(data);
            chunk.insert(chunk.end(), first, first + size);
        },
        index, program.name.c_str(), values);
    return file;
}

}  // namespace rzrender
