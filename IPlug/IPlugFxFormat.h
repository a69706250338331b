#pragma once
// The layout of program (FXP) and bank (FXB) files: big-endian "CcnK" containers whose payload is
// either an opaque chunk or every parameter as a normalised big-endian float, and the bank chunk
// that holds every program's name, flag and state. The plug-in and the renderer both read files
// through here; it depends on nothing else, so tools link it alone.

#include <cstddef>
#include <cstdint>

namespace iplug {
namespace fxformat {

constexpr uint32_t MagicOf(const char (&text)[5]) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kContainerMagic = MagicOf("CcnK");
constexpr uint32_t kProgramChunkMagic = MagicOf("FPCh");
constexpr uint32_t kProgramParamsMagic = MagicOf("FxCk");
constexpr uint32_t kBankChunkMagic = MagicOf("FBCh");
constexpr uint32_t kBankParamsMagic = MagicOf("FxBk");
constexpr int32_t kProgramFormatVersion = 1;
constexpr int32_t kBankFormatVersion = 2;

// Header fields of both file kinds, after the magic and the byte size.
constexpr int kKindOffset = 8;
constexpr int kFormatVersionOffset = 12;
constexpr int kUniqueIDOffset = 16;
constexpr int kCountOffset = 24;  // parameters of a program, programs of a bank

// Program files.
constexpr int kProgramNameOffset = 28;
constexpr int kProgramNameBytes = 28;
constexpr int kProgramValuesOffset = 56;       // the floats of a parameter program
constexpr int kProgramPayloadSizeOffset = 56;  // the chunk size of a chunk program
constexpr int kProgramPayloadOffset = 60;

// Bank files.
constexpr int kBankCurrentProgramOffset = 28;
constexpr int kBankReservedBytes = 124;
constexpr int kBankRecordsOffset = 156;      // the records of a parameter bank
constexpr int kBankPayloadSizeOffset = 156;  // the chunk size of a chunk bank
constexpr int kBankPayloadOffset = 160;

// The byte-size field counts from the file's start up to the payload, not from after itself as
// the format intends; readers in the wild never compare it, so files stay exchangeable.
constexpr int kProgramByteSizeExtra = kProgramPayloadOffset;
constexpr int kBankByteSizeExtra = kBankPayloadOffset;

// Every chunk payload we write begins with "tffp" and the chunk version as a little-endian int32.
constexpr char kVersionMarkerTag[] = "tffp";
constexpr int kVersionMarkerTagBytes = 4;
constexpr int32_t kChunkVersion = 65536;
constexpr int kVersionMarkerBytes = 8;

constexpr int kValueBytes = 4;  // one normalised float of a parameter program
// A parameter bank's records are whole parameter programs without a payload.
constexpr int ParameterRecordBytes(int nParams) { return kProgramValuesOffset + kValueBytes * nParams; }

// The longest program name kept; longer names in a bank chunk are cut.
constexpr int kMaxProgramNameLength = 255;

enum class FxHeaderStatus {
    kOk,
    kNotAContainer,    // too short for the kind field, or no "CcnK"
    kUnknownKind,      // a container, but none of the four kinds
    kHeaderCutShort,   // the file ends inside the header of its kind
    kPayloadCutShort,  // a chunk kind whose chunk needs more bytes than follow the header
};

// The header of a program or bank file, as far as the file holds it.
struct FxHeader {
    uint32_t kind = 0;
    int32_t formatVersion = 0;
    int32_t uniqueID = 0;
    int32_t count = 0;
    // Program files: the name field up to its first zero byte.
    char name[kProgramNameBytes + 1] = {};
    // Bank files: the current program index of the bank.
    int32_t currentProgram = 0;
    // Chunk kinds: the payload's offset and declared size, and the chunk inside it (after the
    // version marker when the payload starts with one).
    int payloadOffset = 0;
    int64_t payloadSize = 0;
    int chunkStart = 0;
    int chunkEnd = 0;
    // Parameter kinds: where the floats (programs) or the records (banks) begin.
    int valuesOffset = 0;
};

FxHeaderStatus ReadFxHeader(const uint8_t* bytes, int size, FxHeader& out);

// One record of a bank chunk: an int32 name length, the name, a flag byte and, when the flag is 1,
// the program's state, whose end only its reader knows.
struct BankRecord {
    const char* name = nullptr;  // not terminated
    int nameLength = 0;          // up to the first zero byte, at most kMaxProgramNameLength
    bool initialized = false;
    int stateStart = 0;  // the byte after the flag
};

// Reads the name and flag of the record at `pos` of a chunk that ends at `end`; false when the
// chunk ends first. A negative name length is an empty name.
bool ReadBankRecord(const uint8_t* bytes, int end, int pos, BankRecord& out);

// Big-endian int32 at `pos`; false when the four bytes are not all before `end`.
bool ReadBigEndian(const uint8_t* bytes, int end, int pos, uint32_t& value);

}  // namespace fxformat
}  // namespace iplug
