// Feeds arbitrary bytes to the bank-file reader as a file, and as the bank our own host hands back
// (whose current program is taken), then saves the bank again and reads that back: whatever the
// input, the reader stays inside its buffers and the instrument's programs and values stay valid.

#include "preset_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RZ& rz = presetfuzz::Instrument();
    rz.LoadBankFromFXB(presetfuzz::WriteInput(data, size).c_str());
    presetfuzz::CheckInvariants(rz);
    iplug::IByteChunk image;
    image.PutBytes(data, static_cast<int>(size));
    rz.LoadBankImage(image, iplug::IPluginBase::EBankCurrentProgram::kFromBank);
    presetfuzz::CheckInvariants(rz);
    const std::string saved = presetfuzz::ScratchFolder() + "/saved.fxb";
    if (!rz.SaveBankAsFXB(saved.c_str()) || !rz.LoadBankFromFXB(saved.c_str())) std::abort();
    presetfuzz::CheckInvariants(rz);
    return 0;
}
