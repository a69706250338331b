#pragma once
// A reader for Standard MIDI Files of type 0 and 1: every track's channel messages merged in time
// order, with tick times turned into samples through the file's tempo changes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/midievent.h"

namespace rzrender {

struct MidiFileSummary {
    int tracks = 0;
    // System-exclusive messages in the file; they are not passed on.
    int systemExclusive = 0;
};

// Replaces `events` with the channel messages of the file image `bytes`, their times in samples
// at `sampleRate`. On a malformed file, returns false with an error that says where.
bool readMidiFile(const std::uint8_t* bytes, std::size_t size, double sampleRate, MidiEvents& events,
                  MidiFileSummary& summary, std::string& error);

}  // namespace rzrender
