/*
 * Turns the chosen program into the state stream a plug-in restores. checkProgramSources refuses
 * conflicting options, and factoryBankOf names the bank to use when none is given. loadPreset and
 * loadBankProgram each read a whole file, parse it, refuse a file whose identifier differs from
 * the loaded plug-in's and build the stream with stateStreamOf. Both loaders assign `state` only
 * at their end, so on any failure it is left as it was.
 */
#include "render/programsource.h"

#include <cstdint>

#include "render/bankfile.h"
#include "render/inputfile.h"

namespace rzrender {

namespace {

// Where a bundle keeps the bank its programs come from.
constexpr const char* kFactoryBankInBundle = "/Contents/Resources/init.fxb";

}  // namespace

// Checked in order: a program together with a program file, then a bank without a program; a
// program file alone, or none of the three, passes.
bool checkProgramSources(bool programChosen, const std::string& preset, const std::string& bank, std::string& error) {
    if (programChosen && !preset.empty()) {
        error = "--program and --preset exclude each other: choose a program from a bank or a program file";
        return false;
    }
    if (!bank.empty() && !programChosen) {
        error = "--bank needs --program to say which of its programs to play";
        return false;
    }
    return true;
}

// Plain concatenation with no check that the file exists: "/x/Synth.vst3" gives
// "/x/Synth.vst3/Contents/Resources/init.fxb".
std::string factoryBankOf(const std::string& bundlePath) { return bundlePath + kFactoryBankInBundle; }

bool loadPreset(const std::string& path, const PluginIdentifier& plugin, std::vector<char>& state, std::string& error) {
    std::vector<std::uint8_t> bytes;
    ProgramFile program;
    if (!readWholeFile(path, bytes, error)) return false;
    if (!readProgramFile(bytes.data(), bytes.size(), program, error)) {
        error = path + ": " + error;
        return false;
    }
    if (program.identifier != plugin) {
        error = path + ": the program file belongs to another plug-in";
        return false;
    }
    state = stateStreamOf(program);
    return true;
}

bool loadBankProgram(const std::string& path, int index, const PluginIdentifier& plugin, std::vector<char>& state,
                     std::string& error) {
    std::vector<std::uint8_t> bytes;
    BankFile bank;
    if (!readWholeFile(path, bytes, error)) return false;
    if (!readBankFile(bytes.data(), bytes.size(), bank, error)) {
        error = path + ": " + error;
        return false;
    }
    if (bank.identifier != plugin) {
        error = path + ": the bank belongs to another plug-in";
        return false;
    }
    // The index comes from the user, so it is bounded by the parsed bank; with 128 programs the
    // message reads "programs 0 .. 127".
    if (index < 0 || static_cast<std::size_t>(index) >= bank.programs.size()) {
        error = path + ": there is no program " + std::to_string(index) + " (programs 0 .. " +
                std::to_string(bank.programs.size() - 1) + ")";
        return false;
    }
    const BankProgram& program = bank.programs[static_cast<std::size_t>(index)];
    // A never filled slot is refused rather than sent to the plug-in as state.
    if (!program.filled) {
        error = path + ": program " + std::to_string(index) + " (\"" + program.name +
                "\") was never filled; it has no sound to play";
        return false;
    }
    state = stateStreamOf(programOf(bank, index));
    return true;
}

}  // namespace rzrender
