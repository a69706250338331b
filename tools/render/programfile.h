#pragma once
// Reads the state chunk out of a program file (FXP) that stores one, so that it can be handed to
// the plug-in as its state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rzrender {

// The four-character identifier of the plug-in a program file belongs to.
using PluginIdentifier = std::array<std::uint8_t, 4>;

struct ProgramFile {
    PluginIdentifier identifier{};
    std::string name;
    // The state chunk, without the header and without the chunk version marker.
    std::vector<std::uint8_t> chunk;
};

// Reads a chunk program file image. False, with a reason, for anything else.
bool readProgramFile(const std::uint8_t* bytes, std::size_t size, ProgramFile& out, std::string& error);

// The state stream a plug-in reads: the chunk followed by the 4-byte zero bypass flag.
std::vector<char> stateStreamOf(const ProgramFile& program);

}  // namespace rzrender
