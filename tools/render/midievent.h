#pragma once
// One short MIDI channel message at an absolute time in samples from the start of the piece.

#include <cstdint>
#include <vector>

namespace rzrender {

struct MidiEvent {
    std::int64_t time = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;

    int kind() const { return status >> 4; }
    int channel() const { return status & 0x0F; }
};

using MidiEvents = std::vector<MidiEvent>;

// MIDI message kinds, the high nibble of the status byte.
enum MidiKind {
    kNoteOff = 0x8,
    kNoteOn = 0x9,
    kPolyPressure = 0xA,
    kControlChange = 0xB,
    kProgramChange = 0xC,
    kChannelPressure = 0xD,
    kPitchBend = 0xE,
};

// Program change and channel pressure carry one data byte, every other channel message two.
inline int dataBytesOf(std::uint8_t status) {
    const int kind = status >> 4;
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}

// Orders events by time and keeps the order of simultaneous ones.
void sortByTime(MidiEvents& events);

}  // namespace rzrender
