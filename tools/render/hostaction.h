#pragma once
// MIDI messages turned into what a DAW hands a VST 3 instrument: note events, and parameter
// changes for everything the plug-in maps through its MIDI controller assignment; and the
// division of the piece into processing blocks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/midievent.h"

namespace rzrender {

struct HostAction {
    enum class Kind { NoteOn, NoteOff, PolyPressure, ParamChange };
    Kind kind = Kind::NoteOn;
    std::int64_t time = 0;
    // Note events.
    std::int16_t channel = 0;
    std::int16_t pitch = 0;
    float amount = 0;  // velocity or pressure, 0..1
    // Parameter changes.
    unsigned id = 0;
    double value = 0;
};

// VST 3 controller numbers beyond the 128 MIDI controllers.
enum ExtraController { kAfterTouchController = 128, kPitchBendController = 129, kProgramChangeController = 130 };

// The plug-in's MIDI controller mapping as the translation needs it.
class ControllerMap {
public:
    virtual ~ControllerMap() = default;
    // The parameter for controller `number` on `channel`; false, with the reason, when there is none.
    virtual bool parameterFor(int channel, int number, unsigned& id, std::string& reason) = 0;
};

// Messages that could not be passed on, counted by what they were and why.
using DropCounts = std::map<std::string, int>;

// A change of controller `number` as the VST 3 parameter change of a DAW, or a drop.
void addControllerChange(ControllerMap& map, std::int64_t time, int channel, int number, double value,
                         std::vector<HostAction>& out, DropCounts& drops);

// Appends the translation of `events` (in time order).
void translateEvents(const MidiEvents& events, ControllerMap& map, std::vector<HostAction>& out, DropCounts& drops);

// The end of the block that starts at `start` with action `first`: start + blockSize or the end of
// the piece, or earlier, in front of an action that would be lost in this block: a second change of
// a parameter that changes earlier in the block (the plug-in keeps only the last point of a
// block), or a note event beyond `maxNoteEvents`.
std::int64_t blockEnd(const std::vector<HostAction>& actions, std::size_t first, std::int64_t start, int blockSize,
                      std::int64_t length, int maxNoteEvents);

}  // namespace rzrender
