// Program (FXP) and bank (FXB) files: big-endian containers that start with "CcnK". We write the
// opaque-chunk variants, whose payload is our own state or bank chunk, and also read the variants
// that store every parameter as a normalised big-endian float.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "IPlugPluginBase.h"

namespace iplug {
namespace {

constexpr int32_t kContainerMagic = FourCharCode("CcnK");
constexpr int32_t kProgramChunkMagic = FourCharCode("FPCh");
constexpr int32_t kProgramParamsMagic = FourCharCode("FxCk");
constexpr int32_t kBankChunkMagic = FourCharCode("FBCh");
constexpr int32_t kBankParamsMagic = FourCharCode("FxBk");
constexpr int32_t kProgramFormatVersion = 1;
constexpr int32_t kBankFormatVersion = 2;

// Header offsets shared by both file kinds.
constexpr int kFileMagicOffset = 8;
constexpr int kFormatVersionOffset = 12;
constexpr int kUniqueIDOffset = 16;
constexpr int kCountOffset = 24;  // parameters of a program, programs of a bank

// Program files.
constexpr int kProgramNameOffset = 28;
constexpr int kProgramNameBytes = 28;
constexpr int kProgramValuesOffset = 56;
constexpr int kProgramPayloadOffset = 60;

// Bank files.
constexpr int kBankCurrentProgramOffset = 28;
constexpr int kBankReservedBytes = 124;
constexpr int kBankProgramsOffset = 156;
constexpr int kBankPayloadOffset = 160;

// The byte-size field counts from the file's start up to the payload, not from after itself as
// the format intends; readers in the wild never compare it, so files stay exchangeable.
constexpr int kProgramByteSizeExtra = kProgramPayloadOffset;
constexpr int kBankByteSizeExtra = kBankPayloadOffset;

// Every payload we write begins with "tffp" and the chunk version as a little-endian int32.
constexpr char kVersionMarkerTag[] = "tffp";
constexpr int kVersionMarkerTagBytes = 4;
constexpr int32_t kChunkVersion = 65536;
constexpr int kVersionMarkerBytes = 8;

constexpr int kFloatBytes = 4;

// A bank or program file of ours is a few tens of kilobytes; anything far larger is not one.
constexpr long kMaxFileBytes = 16 * 1024 * 1024;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void PutBE(IByteChunk& chunk, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                              static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    chunk.PutBytes(bytes, sizeof bytes);
}

// False when the four bytes at pos lie beyond the end of the file.
bool GetBE(const IByteChunk& chunk, int pos, uint32_t& value) {
    uint8_t bytes[4];
    if (chunk.GetBytes(bytes, sizeof bytes, pos) < 0) return false;
    value = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    return true;
}

bool GetBE(const IByteChunk& chunk, int pos, int32_t& value) {
    uint32_t bits = 0;
    if (!GetBE(chunk, pos, bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool GetBEFloat(const IByteChunk& chunk, int pos, float& value) {
    uint32_t bits = 0;
    if (!GetBE(chunk, pos, bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool HasInt(const IByteChunk& chunk, int pos, int32_t expected) {
    int32_t value = 0;
    return GetBE(chunk, pos, value) && value == expected;
}

void PutVersionMarker(IByteChunk& payload) {
    payload.PutBytes(kVersionMarkerTag, kVersionMarkerTagBytes);
    payload.Put(&kChunkVersion);
}

int SkipVersionMarker(const IByteChunk& file, int payloadPos) {
    const bool marked = file.Available(payloadPos, kVersionMarkerTagBytes) &&
                        std::memcmp(file.GetData() + payloadPos, kVersionMarkerTag, kVersionMarkerTagBytes) == 0;
    return marked ? payloadPos + kVersionMarkerBytes : payloadPos;
}

// The name field of a program file or record: up to 28 bytes, ending at the first zero byte, or
// empty when the field is cut off by the end of the file.
void GetNameField(const IByteChunk& file, int pos, char (&name)[kProgramNameBytes + 1]) {
    std::memset(name, 0, sizeof name);
    file.GetBytes(name, kProgramNameBytes, pos);
}

// Longer names are cut so that at least one zero byte ends the field for readers that expect it.
void PutNameField(IByteChunk& image, const char* name) {
    char field[kProgramNameBytes] = {};
    std::memcpy(field, name, strnlen(name, kProgramNameBytes - 1));
    image.PutBytes(field, kProgramNameBytes);
}

bool WriteFile(const char* path, const IByteChunk& image) {
    if (!path || !*path) return false;
    FilePtr file(std::fopen(path, "wb"));
    if (!file) return false;
    const size_t size = static_cast<size_t>(image.Size());
    const bool written = std::fwrite(image.GetData(), 1, size, file.get()) == size;
    return std::fclose(file.release()) == 0 && written;
}

// The whole of a regular file; a directory, a device or an oversized file is no program file.
bool ReadFile(const char* path, IByteChunk& contents) {
    if (!path || !*path) return false;
    FilePtr file(std::fopen(path, "rb"));
    struct stat info {};
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes)
        return false;
    const int size = static_cast<int>(info.st_size);
    if (!contents.Resize(size)) return false;
    return size == 0 ||
           std::fread(contents.GetData(), 1, static_cast<size_t>(size), file.get()) == static_cast<size_t>(size);
}

void PutFileStart(IByteChunk& image, int32_t byteSize, int32_t fileMagic, int32_t formatVersion,
                  const IPluginBase& plug, int32_t count) {
    PutBE(image, kContainerMagic);
    PutBE(image, byteSize);
    PutBE(image, fileMagic);
    PutBE(image, formatVersion);
    PutBE(image, plug.GetUniqueID());
    PutBE(image, plug.GetPluginVersion(true));
    PutBE(image, count);
}

}  // namespace

// Each file operation holds the program lock throughout, so that the live values, the current
// program and the program records it reads or writes belong together; a program change by MIDI
// meanwhile waits for the next block.
bool IPluginBase::SavePresetAsFXP(const char* path) const {
    std::lock_guard<ProgramLock> guard(Programs());
    if (!path || !*path) return false;
    IByteChunk payload;
    PutVersionMarker(payload);
    SerializeState(payload);

    IByteChunk image;
    PutFileStart(image, payload.Size() + kProgramByteSizeExtra, kProgramChunkMagic, kProgramFormatVersion, *this,
                 NParams());
    PutNameField(image, GetPresetName(mCurrentPresetIdx));
    PutBE(image, payload.Size());
    image.PutBytes(payload.GetData(), payload.Size());
    return WriteFile(path, image);
}

bool IPluginBase::SaveBankAsFXB(const char* path) const {
    std::lock_guard<ProgramLock> guard(Programs());
    if (!path || !*path) return false;
    IByteChunk payload;
    PutVersionMarker(payload);
    SerializePresets(payload);

    IByteChunk image;
    PutFileStart(image, payload.Size() + kBankByteSizeExtra, kBankChunkMagic, kBankFormatVersion, *this, NPresets());
    PutBE(image, mCurrentPresetIdx);
    const uint8_t reserved[kBankReservedBytes] = {};
    image.PutBytes(reserved, kBankReservedBytes);
    PutBE(image, payload.Size());
    image.PutBytes(payload.GetData(), payload.Size());
    return WriteFile(path, image);
}

bool IPluginBase::LoadPresetFromFXP(const char* path) {
    std::lock_guard<ProgramLock> guard(Programs());
    IByteChunk file;
    if (!ReadFile(path, file)) return false;
    if (!HasInt(file, 0, kContainerMagic) || !HasInt(file, kFormatVersionOffset, kProgramFormatVersion) ||
        !HasInt(file, kUniqueIDOffset, GetUniqueID()))
        return false;
    char name[kProgramNameBytes + 1];
    GetNameField(file, kProgramNameOffset, name);

    if (HasInt(file, kFileMagicOffset, kProgramParamsMagic)) return LoadParameterProgram(file, name);
    if (!HasInt(file, kFileMagicOffset, kProgramChunkMagic)) return false;
    UnserializeState(file, SkipVersionMarker(file, kProgramPayloadOffset));
    ModifyCurrentPreset(name);
    RestorePreset(mCurrentPresetIdx);
    InformHostOfPresetChange();
    return true;
}

// Values missing at the end of the file leave their parameters as they are.
bool IPluginBase::LoadParameterProgram(const IByteChunk& file, const char* name) {
    for (int i = 0; i < NParams(); ++i) {
        float value = 0.0f;
        if (GetBEFloat(file, kProgramValuesOffset + kFloatBytes * i, value)) GetParam(i)->SetNormalized(value);
    }
    ModifyCurrentPreset(name);
    RestorePreset(mCurrentPresetIdx);
    InformHostOfPresetChange();
    return true;
}

bool IPluginBase::LoadBankFromFXB(const char* path) {
    std::lock_guard<ProgramLock> guard(Programs());
    IByteChunk file;
    if (!ReadFile(path, file)) return false;
    if (!HasInt(file, 0, kContainerMagic) || !HasInt(file, kUniqueIDOffset, GetUniqueID())) return false;

    if (HasInt(file, kFileMagicOffset, kBankParamsMagic)) return LoadParameterBank(file);
    if (!HasInt(file, kFileMagicOffset, kBankChunkMagic)) return false;
    // The bank's own current program is not taken: the one the user is on stays current.
    UnserializePresets(file, SkipVersionMarker(file, kBankPayloadOffset));
    InformHostOfPresetChange();
    return true;
}

// Each record is a complete parameter program file. Every record the file holds is checked before
// any is applied, so a bad record rejects the whole file; a file that ends early is applied up to
// its last whole record header, and records beyond our program count are ignored.
bool IPluginBase::LoadParameterBank(const IByteChunk& file) {
    constexpr int kRecordHeaderBytes = kProgramValuesOffset;
    const int recordBytes = kProgramValuesOffset + kFloatBytes * NParams();
    int32_t count = 0;
    GetBE(file, kCountOffset, count);
    count = std::clamp(count, 0, NPresets());
    for (int i = 0; i < count; ++i) {
        const int record = kBankProgramsOffset + recordBytes * i;
        if (!file.Available(record, kRecordHeaderBytes)) {
            count = i;
            break;
        }
        if (!HasInt(file, record, kContainerMagic) || !HasInt(file, record + kFileMagicOffset, kProgramParamsMagic) ||
            !HasInt(file, record + kFormatVersionOffset, kProgramFormatVersion) ||
            !HasInt(file, record + kCountOffset, NParams()))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const int record = kBankProgramsOffset + recordBytes * i;
        RestorePreset(i);
        for (int p = 0; p < NParams(); ++p) {
            float value = 0.0f;
            if (GetBEFloat(file, record + kProgramValuesOffset + kFloatBytes * p, value))
                GetParam(p)->SetNormalized(value);
        }
        char name[kProgramNameBytes + 1];
        GetNameField(file, record + kProgramNameOffset, name);
        ModifyCurrentPreset(name);
    }
    int32_t current = mCurrentPresetIdx;
    GetBE(file, kBankCurrentProgramOffset, current);
    RestorePreset(current);
    InformHostOfPresetChange();
    return true;
}

bool IPluginBase::SerializePresets(IByteChunk& chunk) const {
    std::lock_guard<ProgramLock> guard(Programs());
    for (int i = 0; i < NPresets(); ++i) {
        const IPreset& preset = *GetPreset(i);
        chunk.PutStr(preset.mName);
        const uint8_t initialized = preset.mInitialized ? 1 : 0;
        chunk.Put(&initialized);
        if (preset.mInitialized) chunk.PutBytes(preset.mChunk.GetData(), preset.mChunk.Size());
    }
    return true;
}

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos) {
    std::lock_guard<ProgramLock> guard(Programs());
    int pos = startPos;
    for (int i = 0; i < NPresets() && pos >= 0; ++i) {
        IPreset& preset = *GetPreset(i);
        int32_t nameLength = 0;
        pos = chunk.Get(&nameLength, pos);
        if (pos < 0) break;
        nameLength = std::max(nameLength, 0);
        if (!chunk.Available(pos, nameLength)) {
            pos = -1;
            break;
        }
        // The name ends at its first zero byte and is cut to what a program name holds.
        char name[IPreset::kMaxNameLength + 1] = {};
        std::memcpy(name, chunk.GetData() + pos, std::min(nameLength, IPreset::kMaxNameLength));
        preset.SetName(name);
        pos += nameLength;

        uint8_t initialized = 0;
        pos = chunk.Get(&initialized, pos);
        if (pos < 0) break;
        preset.mInitialized = initialized == 1;
        if (preset.mInitialized) {
            pos = UnserializeState(chunk, pos);
            // Stored even when the record was cut short: an initialised program always holds a
            // readable chunk, with the values that were applied.
            preset.mChunk.Clear();
            SerializeState(preset.mChunk);
        }
    }
    RestorePreset(mCurrentPresetIdx);
    return pos;
}

}  // namespace iplug
