// Feeds arbitrary bytes to the state reader three ways: as a program chunk (values only), as the
// host's state chunk, and as the host's state stream through setState. Whatever the bytes, every
// program name stays terminated inside its field, the current program stays in the list, and
// every parameter keeps a value inside its range.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "public.sdk/source/common/memorystream.h"
#include "rz.h"

namespace {

RZ& Instrument() {
    static RZ* rz = [] {
        char pattern[] = "/tmp/rz-state-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        setenv("HOME", pattern, 1);
        setenv("XDG_CONFIG_HOME", (std::string(pattern) + "/.config").c_str(), 1);
        unsetenv("XDG_MUSIC_DIR");
        RZ* instance = new RZ(iplug::InstanceInfo{});
        instance->initialize(nullptr);
        return instance;
    }();
    return *rz;
}

void CheckInvariants(RZ& rz) {
    if (rz.GetCurrentPresetIdx() < 0 || rz.GetCurrentPresetIdx() >= rz.NPresets()) std::abort();
    for (int i = 0; i < rz.NPresets(); ++i)
        if (std::memchr(rz.GetPreset(i)->mName, 0, sizeof rz.GetPreset(i)->mName) == nullptr) std::abort();
    for (int i = 0; i < rz.NParams(); ++i) {
        const iplug::IParam* param = rz.GetParam(i);
        const double value = param->Value();
        if (!(value >= param->GetMin() && value <= param->GetMax())) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RZ& rz = Instrument();
    iplug::IByteChunk chunk;
    chunk.PutBytes(data, static_cast<int>(size));
    rz.UnserializeState(chunk, 0);
    CheckInvariants(rz);
    rz.unserializeWexbrookState(chunk, 0);
    CheckInvariants(rz);

    Steinberg::MemoryStream stream;
    stream.write(const_cast<uint8_t*>(data), static_cast<Steinberg::int32>(size), nullptr);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    rz.setState(&stream);
    CheckInvariants(rz);
    return 0;
}
