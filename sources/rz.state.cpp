// The state chunk (layout in rz.stateformat.h): the current program's index and name and every
// parameter's real value. A state is read only when the chunk holds all of it.

#include "rz.h"

#include <algorithm>
#include <cstring>

#include "rz.stateformat.h"

namespace {

static_assert(rzstate::kStateValues == kNumParams, "the state holds every parameter");
constexpr int kNameBufferBytes = 64;  // 63 characters and the terminator

bool readLayout(const iplug::IByteChunk& chunk, int startPos, rzstate::StateLayout& layout) {
    return rzstate::ReadStateLayout(chunk.GetData(), chunk.Size(), startPos, layout) == rzstate::StateCheck::kComplete;
}

}  // namespace

bool RZ::SerializeState(iplug::IByteChunk& chunk) const {
    double values[rzstate::kStateValues] = {};
    for (int i = 0; i < NParams(); ++i) values[i] = GetParam(i)->Value();
    const int32_t index = GetCurrentPresetIdx();
    rzstate::WriteState([&chunk](const void* data, int size) { chunk.PutBytes(data, size); }, index,
                        GetPresetName(index), values);
    return chunk.Size() > 0;
}

int RZ::MeasureState(const iplug::IByteChunk& chunk, int startPos) const {
    rzstate::StateLayout layout;
    return readLayout(chunk, startPos, layout) ? layout.end : -1;
}

int RZ::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    rzstate::StateLayout layout;
    if (!readLayout(chunk, startPos, layout)) return -1;
    // An index outside the program list names no program: the values apply to the current one.
    const bool restoresProgram = layout.tagged && IsHostRestoring() && GetPreset(layout.program) != nullptr;
    if (restoresProgram) {
        // A longer name than the buffer holds is cut; the values still start after all of it.
        char name[kNameBufferBytes] = {};
        std::memcpy(name, layout.name, std::min<size_t>(layout.nameLength, kNameBufferBytes - 1));
        GetPreset(layout.program)->SetName(name);
    }
    for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(rzstate::ValueAt(chunk.GetData(), layout, i));
    OnParamReset(iplug::kPresetRecall);

    if (restoresProgram && layout.program != GetCurrentPresetIdx()) {
        iplug::IPreset* preset = GetPreset(layout.program);
        preset->mChunk.Clear();
        mCurrentPresetIdx = layout.program;
        SerializeState(preset->mChunk);
    }
    return layout.end;
}
