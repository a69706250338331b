// Feeds arbitrary bytes to the renderer's bank reader and turns every filled program it reads into
// the state it would hand the plug-in: the reader stays inside its buffer, a refusal says why, and
// every state holds the tag, the index, the name and all the values.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "render/bankfile.h"

namespace {

// Tag, index and name length in front of the name, the values behind it.
constexpr std::size_t kStateHeaderBytes = 16;
constexpr std::size_t kMaxNameLength = 255;

void checkStates(const rzrender::BankFile& bank) {
    if (bank.programs.size() != static_cast<std::size_t>(rzrender::kBankPrograms)) std::abort();
    for (int i = 0; i < rzrender::kBankPrograms; ++i) {
        const rzrender::BankProgram& program = bank.programs[static_cast<std::size_t>(i)];
        if (program.name.size() > kMaxNameLength) std::abort();
        if (!program.filled) continue;
        const rzrender::ProgramFile state = rzrender::programOf(bank, i);
        if (state.chunk.size() != kStateHeaderBytes + program.name.size() + 8 * rzrender::kStateValues) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rzrender::BankFile bank;
    std::string error;
    if (rzrender::readBankFile(data, size, bank, error))
        checkStates(bank);
    else if (error.empty())
        std::abort();  // a refusal always says why
    return 0;
}
