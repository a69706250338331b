#pragma once
// Reads the programs out of a bank file (FXB) that stores the programs' state chunks, and turns one
// of them into the state a host restores, so that the plug-in makes it its current program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/programfile.h"
#include "sources/rz.stateformat.h"

namespace rzrender {

constexpr int kBankPrograms = 64;
constexpr int kStateValues = rzstate::kStateValues;

struct BankProgram {
    std::string name;
    bool filled = false;  // false for a slot that was never given a sound
    std::array<double, kStateValues> values{};
};

struct BankFile {
    PluginIdentifier identifier{};
    std::vector<BankProgram> programs;
};

// Reads a chunk bank file image with all its programs. False, with a reason, for anything else,
// and for a bank that ends before its last program does.
bool readBankFile(const std::uint8_t* bytes, std::size_t size, BankFile& out, std::string& error);

// Program `index` of the bank (which must hold it) as a program whose chunk is the tagged state
// naming that index and the program's name, followed by its values.
ProgramFile programOf(const BankFile& bank, int index);

}  // namespace rzrender
