#pragma once
// Where a chosen program comes from: a program file, or one program of a bank (the factory bank
// inside the bundle unless another is named). Either is turned into the state a host restores,
// so that the plug-in makes it its current program.

#include <string>
#include <vector>

#include "render/programfile.h"

namespace rzrender {

// A program comes from a bank or from a program file, not from both, and a bank needs the program
// to take from it: false with a reason otherwise.
bool checkProgramSources(bool programChosen, const std::string& preset, const std::string& bank, std::string& error);

// The factory bank inside the bundle at `bundlePath`.
std::string factoryBankOf(const std::string& bundlePath);

// The state of the program file at `path`; false with a reason for an unreadable file or one that
// belongs to another plug-in than `plugin`.
bool loadPreset(const std::string& path, const PluginIdentifier& plugin, std::vector<char>& state, std::string& error);

// The state that makes program `index` of the bank at `path` the plug-in's current program; false
// with a reason for an unreadable bank, another plug-in's bank, a missing or never filled program.
bool loadBankProgram(const std::string& path, int index, const PluginIdentifier& plugin, std::vector<char>& state,
                     std::string& error);

}  // namespace rzrender
