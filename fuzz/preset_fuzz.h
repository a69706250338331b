#pragma once
// Shared by the program-file and bank-file fuzz targets: one instrument in a scratch home folder,
// the bytes of each input written to a scratch file for the loader, and the invariants that must
// hold whatever the file held.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rz.h"

namespace presetfuzz {

inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/rz-preset-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        return std::string(pattern);
    }();
    return folder;
}

inline RZ& Instrument() {
    static RZ* rz = [] {
        setenv("HOME", ScratchFolder().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (ScratchFolder() + "/.config").c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
        return new RZ(iplug::InstanceInfo{});
    }();
    return *rz;
}

inline std::string WriteInput(const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "/input";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

// Every name terminated inside its field, the current program in the list, every value in its
// range, and every initialised program recallable.
inline void CheckInvariants(RZ& rz) {
    if (rz.GetCurrentPresetIdx() < 0 || rz.GetCurrentPresetIdx() >= rz.NPresets()) std::abort();
    for (int i = 0; i < rz.NParams(); ++i) {
        const iplug::IParam* param = rz.GetParam(i);
        if (!(param->Value() >= param->GetMin() && param->Value() <= param->GetMax())) std::abort();
    }
    for (int i = 0; i < rz.NPresets(); ++i) {
        const iplug::IPreset& preset = *rz.GetPreset(i);
        if (std::memchr(preset.mName, 0, sizeof preset.mName) == nullptr) std::abort();
        if (preset.mInitialized && rz.UnserializeState(preset.mChunk, 0) < 1) std::abort();
    }
}

}  // namespace presetfuzz
