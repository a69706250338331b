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

using namespace fxformat;

static_assert(IPreset::kMaxNameLength == kMaxProgramNameLength, "a program keeps every name a bank chunk holds");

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

float BigEndianFloat(const IByteChunk& file, int pos) {
    uint32_t bits = 0;
    ReadBigEndian(file.GetData(), file.Size(), pos, bits);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutVersionMarker(IByteChunk& payload) {
    payload.PutBytes(kVersionMarkerTag, kVersionMarkerTagBytes);
    payload.Put(&kChunkVersion);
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

void PutFileStart(IByteChunk& image, int32_t byteSize, uint32_t fileMagic, int32_t formatVersion,
                  const IPluginBase& plug, int32_t count) {
    PutBE(image, static_cast<int32_t>(kContainerMagic));
    PutBE(image, byteSize);
    PutBE(image, static_cast<int32_t>(fileMagic));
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
    if (!path || !*path) return false;
    IByteChunk image;
    return SaveBankImage(image) && WriteFile(path, image);
}

bool IPluginBase::SaveBankImage(IByteChunk& image) const {
    std::lock_guard<ProgramLock> guard(Programs());
    IByteChunk payload;
    PutVersionMarker(payload);
    SerializePresets(payload);

    PutFileStart(image, payload.Size() + kBankByteSizeExtra, kBankChunkMagic, kBankFormatVersion, *this, NPresets());
    PutBE(image, mCurrentPresetIdx);
    const uint8_t reserved[kBankReservedBytes] = {};
    image.PutBytes(reserved, kBankReservedBytes);
    PutBE(image, payload.Size());
    image.PutBytes(payload.GetData(), payload.Size());
    return true;
}

// Loads check that the file holds everything they will read before they change anything: a file
// that ends early, or whose chunk does, is refused whole.
bool IPluginBase::LoadPresetFromFXP(const char* path) {
    std::lock_guard<ProgramLock> guard(Programs());
    IByteChunk file;
    FxHeader header;
    if (!ReadFile(path, file) || ReadFxHeader(file.GetData(), file.Size(), header) != FxHeaderStatus::kOk) return false;
    if (header.formatVersion != kProgramFormatVersion || header.uniqueID != GetUniqueID()) return false;
    if (header.kind == kProgramParamsMagic) return LoadParameterProgram(file, header);
    if (header.kind != kProgramChunkMagic) return false;
    const int stateEnd = MeasureState(file, header.chunkStart);
    if (stateEnd < 0 || stateEnd > header.chunkEnd) return false;
    UnserializeState(file, header.chunkStart);
    ModifyCurrentPreset(header.name);
    RestorePreset(mCurrentPresetIdx);
    InformHostOfPresetChange();
    return true;
}

void IPluginBase::SetParametersFromFloats(const IByteChunk& file, int pos) {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->SetNormalized(BigEndianFloat(file, pos + kValueBytes * i));
}

bool IPluginBase::LoadParameterProgram(const IByteChunk& file, const FxHeader& header) {
    if (!file.Available(header.valuesOffset, kValueBytes * NParams())) return false;
    SetParametersFromFloats(file, header.valuesOffset);
    ModifyCurrentPreset(header.name);
    RestorePreset(mCurrentPresetIdx);
    InformHostOfPresetChange();
    return true;
}

bool IPluginBase::LoadBankFromFXB(const char* path) {
    IByteChunk file;
    // The bank's own current program is not taken: the one the user is on stays current.
    return ReadFile(path, file) && LoadBankImage(file, EBankCurrentProgram::kKeep);
}

bool IPluginBase::LoadBankImage(const IByteChunk& image, EBankCurrentProgram current) {
    std::lock_guard<ProgramLock> guard(Programs());
    FxHeader header;
    if (ReadFxHeader(image.GetData(), image.Size(), header) != FxHeaderStatus::kOk) return false;
    if (header.uniqueID != GetUniqueID()) return false;
    if (header.kind == kBankParamsMagic) return LoadParameterBank(image, header);
    if (header.kind != kBankChunkMagic) return false;
    const int banksEnd = MeasurePresets(image, header.chunkStart);
    if (banksEnd < 0 || banksEnd > header.chunkEnd) return false;
    if (current == EBankCurrentProgram::kFromBank) {
        if (!GetPreset(header.currentProgram)) return false;
        // The bank's loader recalls the current program once every program is in place.
        mCurrentPresetIdx = header.currentProgram;
    }
    UnserializePresets(image, header.chunkStart);
    InformHostOfPresetChange();
    return true;
}

// Each record is a whole parameter program file. Every record is checked before any is applied,
// so a bad or missing record refuses the whole file; records beyond our program count are ignored.
bool IPluginBase::LoadParameterBank(const IByteChunk& file, const FxHeader& header) {
    const int recordBytes = ParameterRecordBytes(NParams());
    const int count = std::clamp(header.count, 0, NPresets());
    FxHeader record;
    for (int i = 0; i < count; ++i) {
        const int pos = header.valuesOffset + recordBytes * i;
        if (!file.Available(pos, recordBytes) ||
            ReadFxHeader(file.GetData() + pos, recordBytes, record) != FxHeaderStatus::kOk ||
            record.kind != kProgramParamsMagic || record.formatVersion != kProgramFormatVersion ||
            record.count != NParams())
            return false;
    }
    for (int i = 0; i < count; ++i) {
        const int pos = header.valuesOffset + recordBytes * i;
        ReadFxHeader(file.GetData() + pos, recordBytes, record);
        RestorePreset(i);
        SetParametersFromFloats(file, pos + record.valuesOffset);
        ModifyCurrentPreset(record.name);
    }
    RestorePreset(header.currentProgram);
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

int IPluginBase::MeasurePresets(const IByteChunk& chunk, int startPos) const {
    int pos = startPos;
    BankRecord record;
    for (int i = 0; i < NPresets(); ++i) {
        if (!ReadBankRecord(chunk.GetData(), chunk.Size(), pos, record)) return -1;
        pos = record.initialized ? MeasureState(chunk, record.stateStart) : record.stateStart;
        if (pos < 0) return -1;
    }
    return pos;
}

int IPluginBase::UnserializePresets(const IByteChunk& chunk, int startPos) {
    std::lock_guard<ProgramLock> guard(Programs());
    const int end = MeasurePresets(chunk, startPos);
    if (end < 0) return -1;
    int pos = startPos;
    BankRecord record;
    char name[IPreset::kMaxNameLength + 1];
    for (int i = 0; i < NPresets(); ++i) {
        IPreset& preset = *GetPreset(i);
        ReadBankRecord(chunk.GetData(), chunk.Size(), pos, record);
        std::memcpy(name, record.name, static_cast<size_t>(record.nameLength));
        name[record.nameLength] = '\0';
        preset.SetName(name);
        preset.mInitialized = record.initialized;
        pos = record.stateStart;
        if (preset.mInitialized) {
            // Stored again in the layout we write, whatever layout the bank held.
            pos = UnserializeState(chunk, pos);
            preset.mChunk.Clear();
            SerializeState(preset.mChunk);
        }
    }
    RestorePreset(mCurrentPresetIdx);
    return end;
}

}  // namespace iplug
