// Feeds arbitrary bytes to the program-file reader as a file, then saves the program again and
// reads that back: whatever the input, the reader stays inside its buffers and the instrument's
// programs and values stay valid.

#include "preset_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RZ& rz = presetfuzz::Instrument();
    rz.LoadPresetFromFXP(presetfuzz::WriteInput(data, size).c_str());
    presetfuzz::CheckInvariants(rz);
    const std::string saved = presetfuzz::ScratchFolder() + "/saved.fxp";
    if (!rz.SavePresetAsFXP(saved.c_str()) || !rz.LoadPresetFromFXP(saved.c_str())) std::abort();
    presetfuzz::CheckInvariants(rz);
    return 0;
}
