/*
 * Turns MIDI events into host actions in time order. Note messages go straight through as note
 * events. Control change, channel pressure, pitch bend and program change all go through
 * addControllerChange, which asks the ControllerMap for a parameter and counts a drop when there
 * is none. blockEnd then works on the resulting action list to choose where each processing block
 * stops.
 */
#include "render/hostaction.h"

#include <algorithm>

namespace rzrender {

namespace {

// 7-bit data bytes reach at most 127, so dividing by it maps them to 0..1; velocity 64 gives about
// 0.504.
constexpr double kMaxDataValue = 127.0;
// The 14-bit pitch bend value tops out at 16383.
constexpr double kMaxPitchBendValue = 16383.0;
constexpr int kPitchBendHighShift = 7;

// Names the message kind in the drop key, so drops are grouped by kind as well as by reason.
const char* controllerKind(int number) {
    switch (number) {
        case kAfterTouchController:
            return "channel pressure";
        case kPitchBendController:
            return "pitch bend";
        case kProgramChangeController:
            return "program change";
        default:
            return "controller";
    }
}

HostAction noteAction(HostAction::Kind kind, const MidiEvent& e, float amount) {
    HostAction a;
    a.kind = kind;
    a.time = e.time;
    a.channel = static_cast<std::int16_t>(e.channel());
    a.pitch = e.data1;
    a.amount = amount;
    return a;
}

}  // namespace

void addControllerChange(ControllerMap& map, std::int64_t time, int channel, int number, double value,
                         std::vector<HostAction>& out, DropCounts& drops) {
    unsigned id = 0;
    std::string reason;
    if (!map.parameterFor(channel, number, id, reason)) {
        // Identical kind and reason strings share one counter.
        ++drops[std::string(controllerKind(number)) + " messages dropped: " + reason];
        return;
    }
    HostAction a;
    a.kind = HostAction::Kind::ParamChange;
    a.time = time;
    a.id = id;
    a.value = value;
    out.push_back(a);
}

void translateEvents(const MidiEvents& events, ControllerMap& map, std::vector<HostAction>& out, DropCounts& drops) {
    for (const MidiEvent& e : events) {
        // This is computed for every event, but only the note cases use it.
        const float byteValue = static_cast<float>(e.data2 / kMaxDataValue);
        switch (e.kind()) {
            case kNoteOn:
                // A note-on with velocity 0 is a note-off, as every DAW sends it.
                out.push_back(
                    noteAction(e.data2 > 0 ? HostAction::Kind::NoteOn : HostAction::Kind::NoteOff, e, byteValue));
                break;
            case kNoteOff:
                // A note-off's amount is its release velocity from data2.
                out.push_back(noteAction(HostAction::Kind::NoteOff, e, byteValue));
                break;
            case kPolyPressure:
                out.push_back(noteAction(HostAction::Kind::PolyPressure, e, byteValue));
                break;
            case kControlChange:
                addControllerChange(map, e.time, e.channel(), e.data1, e.data2 / kMaxDataValue, out, drops);
                break;
            case kChannelPressure:
                // Channel pressure has a single data byte, so its value comes from data1.
                addControllerChange(map, e.time, e.channel(), kAfterTouchController, e.data1 / kMaxDataValue, out,
                                    drops);
                break;
            case kPitchBend:
                // data2 holds the high seven bits. The centre position 0x40, 0x00 gives 8192,
                // which divides to about 0.50003.
                addControllerChange(map, e.time, e.channel(), kPitchBendController,
                                    ((e.data2 << kPitchBendHighShift) | e.data1) / kMaxPitchBendValue, out, drops);
                break;
            case kProgramChange:
                addControllerChange(map, e.time, e.channel(), kProgramChangeController, e.data1 / kMaxDataValue, out,
                                    drops);
                break;
            default:
                // Kinds outside 0x8..0xE carry no channel and are counted, not passed on.
                ++drops["messages without a channel dropped"];
                break;
        }
    }
}

std::int64_t blockEnd(const std::vector<HostAction>& actions, std::size_t first, std::int64_t start, int blockSize,
                      std::int64_t length, int maxNoteEvents) {
    // Actions are scanned only while their time is before this end, so the end is exclusive.
    const std::int64_t end = std::min(start + blockSize, length);
    // Time of each parameter's latest change seen so far in this block.
    std::map<unsigned, std::int64_t> lastChange;
    int noteEvents = 0;
    for (std::size_t i = first; i < actions.size() && actions[i].time < end; ++i) {
        const HostAction& a = actions[i];
        const bool isChange = a.kind == HostAction::Kind::ParamChange;
        // Simultaneous points of one parameter replace each other wherever they fall.
        const auto earlier = isChange ? lastChange.find(a.id) : lastChange.end();
        // A change of an id that already changed earlier in the block would overwrite that point.
        // A note event once maxNoteEvents are counted is over the limit.
        const bool wouldBeLost =
            isChange ? earlier != lastChange.end() && earlier->second < a.time : noteEvents >= maxNoteEvents;
        // Nothing can be split off at the block's first sample.
        if (wouldBeLost && a.time > start) return a.time;
        // Actions at the block's first sample are counted even past the limit, because they cannot
        // move.
        if (isChange)
            lastChange[a.id] = a.time;
        else
            ++noteEvents;
    }
    return end;
}

}  // namespace rzrender
