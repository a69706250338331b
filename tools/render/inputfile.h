#pragma once
// Reads the piece to render: a text event list when the name ends in ".txt", else a Standard
// MIDI File.

#include <cstdint>
#include <string>
#include <vector>

#include "render/midievent.h"

namespace rzrender {

// The whole file; false with the system's reason when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// The events of the piece in time order, times in samples at `sampleRate`. `notes` receives
// remarks about what was skipped. Errors name the file and, for text, the line.
bool loadEvents(const std::string& path, double sampleRate, MidiEvents& events, std::vector<std::string>& notes,
                std::string& error);

}  // namespace rzrender
