// The state chunk: "RZ_1.0.0", the current program's index and name, then every parameter's real
// value. Older states hold the 53 values alone.

#include "rz.h"

#include <algorithm>
#include <cstring>

namespace {

const char versionMagic[] = "RZ_1.0.0";
constexpr int kMagicLength = sizeof versionMagic - 1;
constexpr int kNameBufferBytes = 64;  // 63 characters and the terminator

bool isNewVersion_1_0_0(const iplug::IByteChunk& chunk, int startPos) {
    return chunk.Available(startPos, kMagicLength) &&
           std::memcmp(chunk.GetData() + startPos, versionMagic, kMagicLength) == 0;
}

}  // namespace

bool RZ::SerializeState(iplug::IByteChunk& chunk) const {
    chunk.PutBytes(versionMagic, kMagicLength);
    const int32_t index = GetCurrentPresetIdx();
    chunk.Put(&index);
    chunk.PutStr(GetPresetName(index));
    for (int i = 0; i < NParams(); ++i) {
        const double value = GetParam(i)->Value();
        chunk.Put(&value);
    }
    return chunk.Size() > 0;
}

int RZ::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    int32_t candidate = GetCurrentPresetIdx();
    char name[kNameBufferBytes] = {};
    const bool tagged = isNewVersion_1_0_0(chunk, startPos);
    int position = startPos;
    if (tagged) {
        const int p = startPos + kMagicLength;
        int32_t nameLength = 0;
        if (chunk.Get(&candidate, p) < 0 || chunk.Get(&nameLength, p + 4) < 0 || nameLength < 0 ||
            !chunk.Available(p + 8, nameLength)) {
            position = -1;  // no values follow a header that is cut short or names a negative length
        } else {
            // A longer name than the buffer holds is cut; the values still start after all of it.
            std::memcpy(name, chunk.GetData() + p + 8, std::min<size_t>(nameLength, kNameBufferBytes - 1));
            position = p + 8 + nameLength;
        }
    }
    // An index outside the program list names no program: the values apply to the current one.
    const bool validCandidate = GetPreset(candidate) != nullptr;
    if (!validCandidate) candidate = GetCurrentPresetIdx();
    const bool restoresProgram = tagged && IsHostRestoring() && validCandidate;
    if (restoresProgram) GetPreset(candidate)->SetName(name);

    for (int i = 0; i < NParams() && position != -1; ++i) {
        double value = 0.0;
        if (chunk.Get(&value, position) < 0)
            position = -1;
        else
            position += 8;
        GetParam(i)->Set(value);
    }
    OnParamReset(iplug::kPresetRecall);

    if (restoresProgram && candidate != GetCurrentPresetIdx()) {
        iplug::IPreset* preset = GetPreset(candidate);
        preset->mChunk.Clear();
        mCurrentPresetIdx = candidate;
        SerializeState(preset->mChunk);
    }
    return position;
}
